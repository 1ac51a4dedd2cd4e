-- Rows give back what the program wrote: date-times as the same wall-clock text whatever the
-- server's time zone, and ids exactly as the backend assigned them.

do $$
declare
    account bigint;
    expense bigint;
    -- table, id, column, the text the program wrote
    written constant text[] := array[
        ['accounts', 'account', 'created_time', '2025-03-01T09:00:00.000'],
        ['transactions', 'expense', 'time', '2025-03-07T21:05:00.000'],
        ['transactions', 'late_expense', 'time', '2024-12-31T23:59:59.123456'],
        ['cashback_records', 'cashback', 'time', '2025-03-08T10:00:00.000'],
        ['investments', 'investment', 'update_time', '2025-03-07T15:00:00.000']];
    ids jsonb;
    entry text[];
    zone text;
    read_back text;
begin
    perform test.act_as(test.user_a());
    account := test.add_account();
    expense := test.add_transaction('expense', account, null, 30);
    ids := jsonb_build_object(
        'account', account,
        'expense', expense,
        'late_expense', test.add_transaction('expense', account, null, 30,
                                             '2024-12-31T23:59:59.123456'),
        'cashback', test.add_cashback(expense, account, 5),
        'investment', test.add_investment());

    foreach zone in array array['UTC', 'Asia/Shanghai', 'America/New_York'] loop
        perform set_config('timezone', zone, true);
        foreach entry slice 1 in array written loop
            -- PostgREST renders rows with the JSON functions.
            execute format('select to_jsonb(r) ->> %L from public.%I as r where r.id = $1',
                           entry[3], entry[1])
                into read_back using (ids ->> entry[2])::bigint;
            perform test.expect(read_back::timestamp = entry[4]::timestamp
                                and read_back !~ '(Z|[+-]\d\d:\d\d)$',
                format('%s.%s written as %s reads back as %s in zone %s',
                       entry[1], entry[3], entry[4], read_back, zone));
        end loop;
    end loop;
end;
$$;

-- Whole-row updates send the row's own id, which must pass; a different id, or an id chosen on
-- insert, must not, in every table.
do $$
declare
    ledger_table text;
    own_id bigint;
    attempt text;
    n bigint;
begin
    -- B has no rows yet: one row per table.
    perform test.act_as(test.user_b());
    perform test.add_one_of_each();

    foreach ledger_table in array test.ledger_tables() loop
        execute format('select id from public.%I', ledger_table) into strict own_id;

        execute format('update public.%I set id = $1, user_id = user_id where id = $1',
                       ledger_table) using own_id;
        get diagnostics n = row_count;
        perform test.expect(n = 1, format('%s: update naming the own id', ledger_table));

        foreach attempt in array array[
            format('update public.%I set id = id + 1000 where id = %s', ledger_table, own_id),
            format('insert into public.%I (id) values (%s)', ledger_table, own_id + 1000)
        ] loop
            perform test.expect_refused(attempt);
        end loop;
    end loop;
end;
$$;
