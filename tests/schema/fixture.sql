-- Helpers for the test cases: two users, switching between them the way PostgREST does for a
-- request, checks that fail loudly, and one insert per table shaped like the program's rows.
-- Installed after the migrations; every case starts from a copy of this database.

create schema test;
grant usage on schema test to public;

insert into auth.users (id, email) values
    ('00000000-0000-4000-8000-00000000000a', 'a@example.com'),
    ('00000000-0000-4000-8000-00000000000b', 'b@example.com');

create function test.user_a() returns uuid language sql immutable
as $$ select '00000000-0000-4000-8000-00000000000a'::uuid $$;

create function test.user_b() returns uuid language sql immutable
as $$ select '00000000-0000-4000-8000-00000000000b'::uuid $$;

-- Until the end of the transaction, makes the following statements run the way PostgREST runs
-- a request: as the role of the request's key or token, with the token's claims at hand.
-- 'none' goes back to the database owner.
create function test.switch_to(role_name text, claims text) returns void language plpgsql
as $$
begin
    perform set_config('role', 'none', true);
    perform set_config('request.jwt.claims', claims, true);
    perform set_config('role', role_name, true);
end;
$$;

-- A request carrying the access token of the signed-in user `uid`.
create function test.act_as(uid uuid) returns void language sql
as $$
    select test.switch_to('authenticated',
                          json_build_object('sub', uid, 'role', 'authenticated')::text)
$$;

-- A request made with only the publishable (anon) key.
create function test.act_as_anon() returns void language sql
as $$ select test.switch_to('anon', '{"role": "anon"}') $$;

-- The database owner, who sees every row: to check what really is stored.
create function test.act_as_owner() returns void language sql
as $$ select test.switch_to('none', '') $$;

create function test.expect(ok boolean, what text) returns void language plpgsql
as $$
begin
    if ok is not true then
        raise exception 'check failed: %', what;
    end if;
end;
$$;

-- Runs `statement` and expects it to fail with the SQLSTATE `expected_error` (by default
-- 42501, insufficient_privilege: a row rule or a missing grant). Any other error passes through.
create function test.expect_refused(statement text, expected_error text default '42501')
returns void language plpgsql
as $$
begin
    execute statement;
    raise exception 'check failed: accepted: %', statement;
exception when others then
    if sqlstate <> expected_error then
        raise;
    end if;
end;
$$;

-- The tables in the order the program's full reset empties them.
create function test.ledger_tables() returns text[] language sql immutable
as $$ select array['cashback_records', 'transactions', 'budgets', 'investments', 'accounts'] $$;

-- The stored rows of these accounts and of their budgets, to compare before and after.
create function test.accounts_with_budgets(account_ids bigint[]) returns jsonb language sql
as $$
    select jsonb_build_array(
        (select jsonb_agg(a order by a.id) from public.accounts as a
          where a.id = any (account_ids)),
        (select jsonb_agg(b order by b.id) from public.budgets as b
          where b.account_id = any (account_ids)))
$$;

-- Rows as the program inserts them: no id, no user_id, date-times as local wall-clock text.
create function test.add_account(balance double precision default 0) returns bigint
language sql
as $$
    insert into public.accounts (name, type, balance, currency, created_time, updated_time)
    values ('招商银行', 'default', balance, 'CNY',
            '2025-03-01T09:00:00.000', '2025-03-01T09:00:00.000')
    returning id
$$;

create function test.add_transaction(
    type text, from_account bigint, to_account bigint, amount double precision,
    at text default '2025-03-07T21:05:00.000') returns bigint
language sql
as $$
    insert into public.transactions (from_account, to_account, amount, type, category, time)
    values (from_account, to_account, amount, type, '餐饮', at::timestamp)
    returning id
$$;

create function test.add_budget(
    account_id bigint, month text, used_amount double precision default 0) returns bigint
language sql
as $$
    insert into public.budgets (month, account_id, limit_amount, used_amount)
    values (month, account_id, 3000, used_amount)
    returning id
$$;

create function test.add_cashback(
    expense_transaction_id bigint, receive_account bigint, cashback_amount double precision)
    returns bigint
language sql
as $$
    insert into public.cashback_records
        (expense_transaction_id, cashback_amount, receive_account, time)
    values (expense_transaction_id, cashback_amount, receive_account, '2025-03-08T10:00:00.000')
    returning id
$$;

create function test.add_investment() returns bigint
language sql
as $$
    insert into public.investments (name, type, cost, current_value, update_time, fund_code, shares)
    values ('沪深300指数', 'fund', 10000, 10250.5, '2025-03-07T15:00:00.000', '000300', 8123.45)
    returning id
$$;

-- One row in every table for the current user.
create function test.add_one_of_each() returns void
language plpgsql
as $$
declare
    account bigint := test.add_account(100);
    expense bigint := test.add_transaction('expense', account, null, 30);
begin
    perform test.add_budget(account, '2025-03');
    perform test.add_cashback(expense, account, 5);
    perform test.add_investment();
end;
$$;
