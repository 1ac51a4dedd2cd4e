-- adjust_account_balance and adjust_budget_used_amount add exactly the change they are given,
-- to the caller's own row only, and do nothing when there is no such row. They are called
-- with named arguments, as PostgREST calls them for POST /rest/v1/rpc/<name>.

do $$
declare
    -- change, balance afterwards
    steps constant double precision[] := array[
        [30.5, 130.5], [-0.25, 130.25], [-200, -69.75], [69.75, 0], [1e-3, 0.001]];
    step double precision[];
    account bigint;
    balance double precision;
begin
    perform test.act_as(test.user_a());
    account := test.add_account(100);
    foreach step slice 1 in array steps loop
        perform public.adjust_account_balance(account_id => account, delta => step[1]);
        select a.balance into balance from public.accounts as a where a.id = account;
        perform test.expect(balance = step[2],
            format('balance after adding %s is %s, expected %s', step[1], balance, step[2]));
    end loop;
end;
$$;

-- Many small changes in a row give exactly the double-precision sum the client would compute.
do $$
declare
    account bigint;
    budget bigint;
    expected double precision := 0;
    balance double precision;
    used double precision;
begin
    perform test.act_as(test.user_a());
    account := test.add_account(0);
    budget := test.add_budget(account, '2025-03');
    for i in 1..1000 loop
        perform public.adjust_account_balance(account_id => account, delta => 0.1);
        perform public.adjust_budget_used_amount(account_id => account, month => '2025-03',
                                                 delta => 0.1);
        expected := expected + 0.1::double precision;
    end loop;
    select a.balance into balance from public.accounts as a where a.id = account;
    select b.used_amount into used from public.budgets as b where b.id = budget;
    perform test.expect(balance = expected and used = expected,
        format('1000 times 0.1 gave balance %s and used amount %s, expected %s',
               balance, used, expected));
end;
$$;

-- The budget of that account and month with the lowest id changes, nothing else.
do $$
declare
    account bigint;
    other_account bigint;
    first_march bigint;
    second_march bigint;
    april bigint;
    other_march bigint;
    -- change, used amount of first_march afterwards
    steps constant double precision[] := array[[30, 80], [-12.5, 67.5], [-100, -32.5]];
    step double precision[];
    used double precision;
    untouched bigint;
begin
    perform test.act_as(test.user_a());
    account := test.add_account(0);
    other_account := test.add_account(0);
    first_march := test.add_budget(account, '2025-03', 50);
    second_march := test.add_budget(account, '2025-03', 0);
    april := test.add_budget(account, '2025-04', 0);
    other_march := test.add_budget(other_account, '2025-03', 0);

    -- Each update moves the changed row behind the others in the table, so from the second
    -- step on, the lowest id is no longer the first row stored.
    foreach step slice 1 in array steps loop
        perform public.adjust_budget_used_amount(account_id => account, month => '2025-03',
                                                 delta => step[1]);
        select b.used_amount into used from public.budgets as b where b.id = first_march;
        perform test.expect(used = step[2],
            format('used amount after adding %s is %s, expected %s', step[1], used, step[2]));
    end loop;

    -- A month without a budget: nothing happens, and no budget is made.
    perform public.adjust_budget_used_amount(account_id => account, month => '2025-05',
                                             delta => 10);
    select count(*) into untouched from public.budgets as b
     where b.id in (second_march, april, other_march) and b.used_amount = 0;
    perform test.expect(untouched = 3, 'only the first budget of that account and month changed');
    perform test.expect(
        (select count(*) from public.budgets as b where b.account_id in (account, other_account)) = 4,
        'no budget was created');
end;
$$;

-- Missing rows and other users' rows: no error, and nothing anywhere changes.
do $$
declare
    own_account bigint;
    their_account bigint;
    before_change jsonb;
    after_change jsonb;
    call text;
begin
    perform test.act_as(test.user_b());
    their_account := test.add_account(100);
    perform test.add_budget(their_account, '2025-03', 50);
    perform test.act_as(test.user_a());
    own_account := test.add_account(100);
    perform test.add_budget(own_account, '2025-03', 50);

    perform test.act_as_owner();
    before_change := test.accounts_with_budgets(array[own_account, their_account]);

    foreach call in array array[
        format('select public.adjust_account_balance(account_id => %s, delta => 5)',
               their_account),
        format('select public.adjust_budget_used_amount(account_id => %s, month => ''2025-03'', delta => 5)',
               their_account),
        format('select public.adjust_account_balance(account_id => %s, delta => 5)',
               their_account + 1000),
        format('select public.adjust_budget_used_amount(account_id => %s, month => ''2025-03'', delta => 5)',
               their_account + 1000),
        format('select public.adjust_budget_used_amount(account_id => %s, month => ''2024-12'', delta => 5)',
               own_account)
    ] loop
        perform test.act_as(test.user_a());
        execute call;
    end loop;

    perform test.act_as_owner();
    after_change := test.accounts_with_budgets(array[own_account, their_account]);
    perform test.expect(after_change = before_change,
        format('rows changed: before %s, after %s', before_change, after_change));
end;
$$;

-- The point of doing the addition in the backend: a change made while another request's change
-- of the same row is still open lands on top of it instead of overwriting it. Two more
-- sessions play two requests; the second one's call waits on the first one's open transaction.
create extension dblink;

do $$
declare
    session text := format('dbname=%s host=%s port=%s user=postgres', current_database(),
                           current_setting('unix_socket_directories'), current_setting('port'));
    request text;
    account bigint;
    second_pid int;
    balance double precision;
begin
    perform dblink_connect('first', session);
    perform dblink_connect('second', session);
    foreach request in array array['first', 'second'] loop
        perform dblink_exec(request, 'set request.jwt.claims to ' ||
            quote_literal(json_build_object('sub', test.user_a())::text));
        perform dblink_exec(request, 'set role authenticated');
    end loop;
    select id into account from dblink('first', 'select test.add_account(100)') as r(id bigint);
    select pid into second_pid from dblink('second', 'select pg_backend_pid()') as r(pid int);

    perform dblink_exec('first', 'begin');
    perform * from dblink('first', format(
        'select public.adjust_account_balance(%s, 1)', account)) as r(done text);
    perform dblink_send_query('second', format(
        'select public.adjust_account_balance(%s, 2)', account));
    for attempt in 1..500 loop
        perform pg_stat_clear_snapshot();
        exit when exists (select from pg_stat_activity
                           where pid = second_pid and wait_event_type = 'Lock');
        perform test.expect(attempt < 500, 'the second request waits for the first one');
        perform pg_sleep(0.01);
    end loop;
    perform dblink_exec('first', 'commit');
    perform * from dblink_get_result('second') as r(done text);

    select b into balance from dblink('first', format(
        'select balance from public.accounts where id = %s', account)) as r(b double precision);
    perform test.expect(balance = 103, format('two overlapping changes gave %s, expected 103',
                                              balance));
    perform dblink_disconnect('first');
    perform dblink_disconnect('second');
end;
$$;
