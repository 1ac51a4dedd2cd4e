-- Each signed-in user reaches only their own rows, in every table; the anonymous key reaches
-- nothing; user_id is filled from the signed-in user and cannot name anybody else.

do $$
declare
    ledger_table text;
    own_id bigint;
    other_id bigint;
    n bigint;
begin
    perform test.act_as(test.user_a());
    perform test.add_one_of_each();
    perform test.act_as(test.user_b());
    perform test.add_one_of_each();

    foreach ledger_table in array test.ledger_tables() loop
        perform test.act_as_owner();
        execute format('select id from public.%I where user_id = $1', ledger_table)
            into strict own_id using test.user_a();
        execute format('select id from public.%I where user_id = $1', ledger_table)
            into strict other_id using test.user_b();

        perform test.act_as(test.user_a());
        execute format('select count(*) from public.%I', ledger_table) into n;
        perform test.expect(n = 1, format('%s: A sees only the own row, saw %s', ledger_table, n));
        execute format('select count(*) from public.%I where id = $1', ledger_table)
            into n using other_id;
        perform test.expect(n = 0, format('%s: A cannot read B''s row by id', ledger_table));

        -- Taking over B's row, as an update by id would.
        execute format('update public.%I set user_id = $1 where id = $2', ledger_table)
            using test.user_a(), other_id;
        get diagnostics n = row_count;
        perform test.expect(n = 0, format('%s: A cannot update B''s row', ledger_table));
        execute format('delete from public.%I where id = $1', ledger_table) using other_id;
        get diagnostics n = row_count;
        perform test.expect(n = 0, format('%s: A cannot delete B''s row', ledger_table));
        -- The full reset deletes by user_id; naming B's id must not reach B's rows either.
        execute format('delete from public.%I where user_id = $1', ledger_table)
            using test.user_b();
        get diagnostics n = row_count;
        perform test.expect(n = 0, format('%s: A cannot delete by B''s user_id', ledger_table));

        -- The rules are not simply closed: A changes the own row.
        execute format('update public.%I set id = id where id = $1', ledger_table) using own_id;
        get diagnostics n = row_count;
        perform test.expect(n = 1, format('%s: A updates the own row', ledger_table));

        -- Nor can A hand the own row over to B.
        perform test.expect_refused(format('update public.%I set user_id = %L where id = %s',
                                           ledger_table, test.user_b(), own_id));

        perform test.act_as_owner();
        execute format('select count(*) from public.%I where id = $1 and user_id = $2',
                       ledger_table) into n using other_id, test.user_b();
        perform test.expect(n = 1, format('%s: B''s row is unchanged', ledger_table));
        execute format('select count(*) from public.%I where id = $1 and user_id = $2',
                       ledger_table) into n using own_id, test.user_a();
        perform test.expect(n = 1, format('%s: A''s row still belongs to A', ledger_table));
    end loop;

    -- A deletes the own rows the way the full reset does; B's stay.
    perform test.act_as(test.user_a());
    foreach ledger_table in array test.ledger_tables() loop
        execute format('delete from public.%I where user_id = $1', ledger_table)
            using test.user_a();
    end loop;
    perform test.act_as_owner();
    foreach ledger_table in array test.ledger_tables() loop
        execute format('select count(*) filter (where user_id = $1), '
                       'count(*) filter (where user_id = $2) from public.%I', ledger_table)
            into own_id, other_id using test.user_a(), test.user_b();
        perform test.expect(own_id = 0 and other_id = 1,
            format('%s: reset by A leaves %s of A''s and %s of B''s rows',
                   ledger_table, own_id, other_id));
    end loop;
end;
$$;

-- Every insert, in the shape the program sends it, once per way of giving user_id. The
-- refused one has no RETURNING, which would bring in the read rule as well.
do $$
declare
    inserts constant text[] := array[
        'insert into public.accounts (name, type, balance, currency, created_time, updated_time, user_id) '
            'values (''现金'', ''default'', 0, ''CNY'', ''2025-03-01T09:00:00.000'', ''2025-03-01T09:00:00.000'', %1$s)',
        'insert into public.transactions (from_account, amount, type, time, user_id) '
            'values (1, 30, ''expense'', ''2025-03-07T21:05:00.000'', %1$s)',
        'insert into public.budgets (month, account_id, limit_amount, used_amount, user_id) '
            'values (''2025-03'', %2$s, 3000, 0, %1$s)',
        'insert into public.cashback_records (expense_transaction_id, cashback_amount, receive_account, time, user_id) '
            'values (%3$s, 5, 1, ''2025-03-08T10:00:00.000'', %1$s)',
        'insert into public.investments (name, type, cost, current_value, update_time, user_id) '
            'values (''余额宝'', ''financial_product'', 100, 100, ''2025-03-07T15:00:00.000'', %1$s)'
    ];
    account bigint;
    expense bigint;
    statement text;
    owner uuid;
begin
    perform test.act_as(test.user_a());
    account := test.add_account();
    expense := test.add_transaction('expense', account, null, 30);

    foreach statement in array inserts loop
        -- Left out, as the program does: the signed-in user becomes the owner.
        execute format(statement || ' returning user_id', 'default', account, expense) into owner;
        perform test.expect(owner = test.user_a(), format('user_id filled with A by: %s', statement));

        -- Given as the own id: accepted.
        execute format(statement, quote_literal(test.user_a()), account, expense);

        -- Claiming another user: refused.
        perform test.expect_refused(
            format(statement, quote_literal(test.user_b()), account, expense));
    end loop;
end;
$$;

-- The publishable key alone reads and writes nothing and cannot call the adjustments.
do $$
declare
    calls text[] := array[
        'select public.adjust_account_balance(1, 5)',
        'select public.adjust_budget_used_amount(1, ''2025-03'', 5)'
    ];
    ledger_table text;
    call text;
begin
    perform test.act_as(test.user_a());
    perform test.add_one_of_each();

    foreach ledger_table in array test.ledger_tables() loop
        calls := calls || array[
            format('select count(*) from public.%I', ledger_table),
            format('update public.%I set user_id = user_id', ledger_table),
            format('delete from public.%I', ledger_table)
        ];
    end loop;

    foreach call in array calls loop
        perform test.act_as_anon();
        perform test.expect_refused(call);
    end loop;
end;
$$;
