-- The program follows every table through Realtime's postgres_changes, so all five are in
-- the publication that Realtime reads.
--
-- Replica identity stays at its default (the primary key): the client merges changes into its
-- lists by id and needs nothing else of the old row. FULL would not help either: on tables with
-- row level security Realtime sends only the primary key of a deleted row anyway, and FULL
-- writes every old row in full to the WAL on each update and delete.
alter publication supabase_realtime add table
    public.accounts,
    public.transactions,
    public.budgets,
    public.cashback_records,
    public.investments;
