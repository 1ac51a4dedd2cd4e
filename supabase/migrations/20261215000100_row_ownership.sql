-- Row rules: a signed-in user reaches only the rows whose user_id is theirs. The program reads,
-- streams, updates and deletes without an owner filter and never sends user_id; these rules
-- are what keeps users apart.

-- A row's id names it in the client's lists, its offline snapshot and the change stream, and
-- the identity sequence is shared by all users: a chosen id could collide with the next one
-- handed out to somebody else. So ids are only ever assigned here. Whole-row updates still
-- send the row's own id, which stays allowed as long as it does not change.
create function public.keep_row_id()
returns trigger
language plpgsql
set search_path = ''
as $$
begin
    if new.id is distinct from old.id then
        raise exception 'A row''s id is assigned by the backend and cannot be changed (% % to %).',
            tg_table_name, old.id, new.id
            using errcode = 'insufficient_privilege';
    end if;
    return new;
end;
$$;

revoke execute on function public.keep_row_id() from public, anon, authenticated;

-- The same rules for all five tables.
do $$
declare
    ledger_table text;
    insertable_columns text;
begin
    foreach ledger_table in array array[
        'accounts', 'transactions', 'budgets', 'cashback_records', 'investments'
    ] loop
        execute format('alter table public.%I enable row level security', ledger_table);

        -- The anonymous key reaches none of the data, and nobody but the owner role may
        -- TRUNCATE, which ignores row rules.
        execute format('revoke all on table public.%I from anon, authenticated', ledger_table);
        execute format('grant select, update, delete on table public.%I to authenticated',
                       ledger_table);

        -- Inserts may name every column but id.
        select string_agg(quote_ident(attname), ', ' order by attnum)
          into insertable_columns
          from pg_attribute
         where attrelid = format('public.%I', ledger_table)::regclass
           and attnum > 0
           and not attisdropped
           and attname <> 'id';
        execute format('grant insert (%s) on table public.%I to authenticated',
                       insertable_columns, ledger_table);

        -- (select auth.uid()) is evaluated once per statement instead of once per row.
        execute format(
            'create policy "owner reads own rows" on public.%I for select to authenticated '
            'using ((select auth.uid()) = user_id)', ledger_table);
        execute format(
            'create policy "owner inserts own rows" on public.%I for insert to authenticated '
            'with check ((select auth.uid()) = user_id)', ledger_table);
        -- with check keeps an owner from handing a row over to another user.
        execute format(
            'create policy "owner updates own rows" on public.%I for update to authenticated '
            'using ((select auth.uid()) = user_id) with check ((select auth.uid()) = user_id)',
            ledger_table);
        execute format(
            'create policy "owner deletes own rows" on public.%I for delete to authenticated '
            'using ((select auth.uid()) = user_id)', ledger_table);

        execute format(
            'create trigger keep_row_id before update of id on public.%I '
            'for each row execute function public.keep_row_id()', ledger_table);
    end loop;
end;
$$;
