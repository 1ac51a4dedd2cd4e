-- Imported transactions carry their import's batch and the source's order number; rows
-- without them (entered by hand, or written before the columns existed) read as null. A
-- batch is reached only by its owner: another user can neither read nor delete it, even
-- naming the same batch id.

do $$
declare
    account bigint;
    hand_entered bigint;
    n bigint;
    batch text;
    order_number text;
begin
    perform test.act_as(test.user_a());
    account := test.add_account();
    hand_entered := test.add_transaction('expense', account, null, 30);
    insert into public.transactions (from_account, amount, type, time, batch_id, order_id)
    values (account, 12.5, 'expense', '2026-03-28T12:30:45.000', 'alipay-20260401T093012-3f9a1c07',
            '2026032822001400001111111111'),
           (account, 35.5, 'expense', '2026-03-25T18:02:10.000', 'alipay-20260401T093012-3f9a1c07', null);

    select t.batch_id, t.order_id into batch, order_number from public.transactions as t where t.id = hand_entered;
    perform test.expect(batch is null and order_number is null, 'a hand-entered row has no batch and no order number');
    select count(*) into n from public.transactions as t
     where t.batch_id = 'alipay-20260401T093012-3f9a1c07' and t.order_id = '2026032822001400001111111111';
    perform test.expect(n = 1, 'the order number reads back with its batch');

    -- B imports with the same batch id; neither sees nor deletes the other's rows.
    perform test.act_as(test.user_b());
    account := test.add_account();
    insert into public.transactions (from_account, amount, type, time, batch_id)
    values (account, 1, 'expense', '2026-03-01T00:00:00.000', 'alipay-20260401T093012-3f9a1c07');
    delete from public.transactions where batch_id = 'alipay-20260401T093012-3f9a1c07';
    get diagnostics n = row_count;
    perform test.expect(n = 1, format('B deleted %s rows of the batch, expected its own 1', n));

    perform test.act_as(test.user_a());
    select count(*) into n from public.transactions where batch_id = 'alipay-20260401T093012-3f9a1c07';
    perform test.expect(n = 2, format('A kept %s rows of the batch, expected 2', n));
    delete from public.transactions where batch_id = 'alipay-20260401T093012-3f9a1c07';
    select count(*) into n from public.transactions;
    perform test.expect(n = 1, format('after undoing the batch A has %s rows, expected the hand-entered one', n));
end;
$$;

-- The anonymous key cannot write the new columns either.
do $$
begin
    perform test.act_as_anon();
    perform test.expect_refused(
        'insert into public.transactions (amount, type, time, batch_id) values (1, ''expense'', now(), ''x'')');
end;
$$;
