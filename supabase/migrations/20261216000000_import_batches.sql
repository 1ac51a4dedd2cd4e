-- Transactions brought in from a bill file. `batch_id` names the import that booked a row, so
-- that one import can be listed and undone as a whole; `order_id` is the order number the
-- source gave the trade, so that importing the same bill again books nothing twice. Both stay
-- null for transactions entered by hand and for every row written before this migration, so
-- older rows, and clients that never send them, keep working.
alter table public.transactions
    add column batch_id text,
    add column order_id text;

-- Inserts name their columns one by one (the row ownership migration grants every column but
-- id); the new ones need the same grant. Select, update and delete were granted on the whole
-- table, and the row rules apply to the new columns as to the others.
grant insert (batch_id, order_id) on table public.transactions to authenticated;

-- Undoing an import deletes by batch; hand-entered rows have none and stay out of the index.
create index transactions_batch_id_idx on public.transactions (user_id, batch_id)
    where batch_id is not null;
