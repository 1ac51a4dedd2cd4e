-- A stand-in for what a hosted Supabase project provides before any migration runs: the
-- roles PostgREST switches to, the auth schema with its users and auth.uid(), the default
-- privileges on the public schema, and the Realtime publication. Only what the migrations and
-- the tests touch is here.

do $$
begin
    -- Roles are shared by the whole cluster; a second database finds them present.
    if not exists (select from pg_roles where rolname = 'anon') then
        create role anon nologin noinherit;
        create role authenticated nologin noinherit;
        create role service_role nologin noinherit bypassrls;
    end if;
end;
$$;

create schema auth;

create table auth.users (
    id uuid primary key,
    email text unique
);

-- The signed-in user of the request: PostgREST and Realtime put the JWT's claims into the
-- setting request.jwt.claims. After a transaction-local setting ends the setting reads as an
-- empty text, hence the nullif.
create function auth.uid()
returns uuid
language sql
stable
as $$
    select (nullif(current_setting('request.jwt.claims', true), '')::json ->> 'sub')::uuid
$$;

grant usage on schema auth to anon, authenticated, service_role;
grant execute on function auth.uid() to anon, authenticated, service_role;

-- Supabase's defaults: the API roles may use everything created in public, and the row rules
-- are what limits them.
grant usage on schema public to anon, authenticated, service_role;
alter default privileges in schema public grant all on tables to anon, authenticated, service_role;
alter default privileges in schema public grant all on sequences to anon, authenticated, service_role;
alter default privileges in schema public grant all on functions to anon, authenticated, service_role;

create publication supabase_realtime;
