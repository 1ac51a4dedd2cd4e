-- Increments for the ledger. One UPDATE adds the change to the value stored at that moment, so
-- two changes of the same row never overwrite each other as a separate read and write can.
-- They run with the caller's rights (security invoker), so the row rules apply: a call changes
-- only the caller's own row and does nothing when there is no such row. The client calls them
-- by parameter name (POST /rest/v1/rpc/<name> with a JSON object), the same names as on the
-- local backend server. Parameters share names with columns, so both are always qualified.

create function public.adjust_account_balance(account_id bigint, delta double precision)
returns void
language sql
security invoker
set search_path = ''
as $$
    update public.accounts as a
       set balance = a.balance + adjust_account_balance.delta
     where a.id = adjust_account_balance.account_id;
$$;

-- Changes the budget of that account and month; should there be several, the one with the
-- lowest id, which is the one the client's own lookups find first.
create function public.adjust_budget_used_amount(
    account_id bigint, month text, delta double precision)
returns void
language sql
security invoker
set search_path = ''
as $$
    update public.budgets as b
       set used_amount = b.used_amount + adjust_budget_used_amount.delta
     where b.id = (select min(candidate.id)
                     from public.budgets as candidate
                    where candidate.account_id = adjust_budget_used_amount.account_id
                      and candidate.month = adjust_budget_used_amount.month);
$$;

revoke execute on function public.adjust_account_balance(bigint, double precision)
    from public, anon;
revoke execute on function public.adjust_budget_used_amount(bigint, text, double precision)
    from public, anon;
grant execute on function public.adjust_account_balance(bigint, double precision)
    to authenticated;
grant execute on function public.adjust_budget_used_amount(bigint, text, double precision)
    to authenticated;
