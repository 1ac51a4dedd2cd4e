-- Realtime streams a table only when it is in the supabase_realtime publication, with every
-- kind of change published.
do $$
declare
    missing text;
begin
    select string_agg(wanted, ', ') into missing
      from unnest(test.ledger_tables()) as wanted
     where not exists (
               select from pg_publication_tables as published
                 join pg_publication as publication using (pubname)
                where published.pubname = 'supabase_realtime'
                  and published.schemaname = 'public'
                  and published.tablename = wanted
                  and publication.pubinsert and publication.pubupdate and publication.pubdelete);
    perform test.expect(missing is null, format('not streamed: %s', missing));
end;
$$;
