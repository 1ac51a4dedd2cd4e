-- What goes with a deleted row: an account takes its budgets along and leaves the transactions
-- and cashbacks that name it; a transaction takes its cashbacks along. A reference never
-- reaches another user's rows.

do $$
declare
    closed bigint;
    kept bigint;
    expense bigint;
    kept_budget bigint;
    n bigint;
begin
    perform test.act_as(test.user_a());
    closed := test.add_account(100);
    kept := test.add_account(50);
    perform test.add_budget(closed, '2025-03');
    perform test.add_budget(closed, '2025-04');
    kept_budget := test.add_budget(kept, '2025-03');
    expense := test.add_transaction('expense', closed, null, 30);
    perform test.add_transaction('income', null, closed, 500);
    perform test.add_transaction('transfer', closed, kept, 200);
    perform test.add_cashback(expense, closed, 5);

    -- As the program does it: the account row alone.
    delete from public.accounts where id = closed;
    get diagnostics n = row_count;
    perform test.expect(n = 1, 'the account is deleted');

    -- Checked as the owner, so that no row rule can hide a leftover.
    perform test.act_as_owner();
    select count(*) into n from public.budgets where account_id = closed;
    perform test.expect(n = 0, format('the account''s budgets are gone, %s left', n));
    select count(*) into n from public.budgets where id = kept_budget;
    perform test.expect(n = 1, 'another account''s budget stays');
    select count(*) into n from public.transactions
     where from_account = closed or to_account = closed;
    perform test.expect(n = 3, format('the transactions naming the account stay, %s left', n));
    select count(*) into n from public.cashback_records where receive_account = closed;
    perform test.expect(n = 1, 'a cashback paid into the account stays');
end;
$$;

do $$
declare
    account bigint;
    refunded bigint;
    other bigint;
    n bigint;
begin
    perform test.act_as(test.user_a());
    account := test.add_account(100);
    refunded := test.add_transaction('expense', account, null, 30);
    other := test.add_transaction('expense', account, null, 40);
    perform test.add_cashback(refunded, account, 5);
    perform test.add_cashback(refunded, account, 2);
    perform test.add_cashback(other, account, 1);

    delete from public.transactions where id = refunded;
    get diagnostics n = row_count;
    perform test.expect(n = 1, 'an expense with cashbacks can be deleted');

    perform test.act_as_owner();
    select count(*) into n from public.cashback_records where expense_transaction_id = refunded;
    perform test.expect(n = 0, format('the expense''s cashbacks are gone, %s left', n));
    select count(*) into n from public.cashback_records where expense_transaction_id = other;
    perform test.expect(n = 1, 'another expense''s cashback stays');
end;
$$;

-- A budget or cashback naming B's account or transaction would let A's rows hang on B's:
-- B deleting them would remove A's rows.
do $$
declare
    their_account bigint;
    their_expense bigint;
    own_account bigint;
    attempt text;
begin
    perform test.act_as(test.user_b());
    their_account := test.add_account(100);
    their_expense := test.add_transaction('expense', their_account, null, 30);

    perform test.act_as(test.user_a());
    own_account := test.add_account(0);
    foreach attempt in array array[
        format('select test.add_budget(%s, ''2025-03'')', their_account),
        format('select test.add_cashback(%s, %s, 5)', their_expense, own_account)
    ] loop
        perform test.expect_refused(attempt, '23503');  -- foreign_key_violation
    end loop;
end;
$$;

-- Removing a user from the project (dashboard or admin API) takes all their rows along.
do $$
declare
    ledger_table text;
    removed_rows bigint;
    other_rows bigint;
begin
    perform test.act_as(test.user_a());
    perform test.add_one_of_each();
    perform test.act_as(test.user_b());
    perform test.add_one_of_each();

    perform test.act_as_owner();
    delete from auth.users where id = test.user_b();
    foreach ledger_table in array test.ledger_tables() loop
        execute format('select count(*) filter (where user_id = $1), '
                       'count(*) filter (where user_id = $2) from public.%I', ledger_table)
            into removed_rows, other_rows using test.user_b(), test.user_a();
        perform test.expect(removed_rows = 0 and other_rows > 0,
            format('%s: %s rows of the removed user left, %s of the other user',
                   ledger_table, removed_rows, other_rows));
    end loop;
end;
$$;
