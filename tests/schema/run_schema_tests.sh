#!/usr/bin/env bash
# Runs the schema tests on a throw-away PostgreSQL cluster.
#
#   run_schema_tests.sh [migrations folder] [case name...]
#
# The cluster lives in a temporary folder, listens only on a unix socket inside it, and is
# stopped and removed on exit. The hosted project's auth stand-in, the migrations and the test
# helpers are applied once to a template database; each case file then runs in a fresh copy
# of it, so cases never see each other's rows. A case fails when psql stops on an error.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
migrations="$(cd "${1:-$here/../../supabase/migrations}" && pwd)"
shift || true

pg_bin="${PG_BINDIR:-}"
if [[ -z "$pg_bin" ]]; then
    pg_bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)"
fi
if [[ ! -x "$pg_bin/initdb" || ! -x "$pg_bin/pg_ctl" ]]; then
    echo "No PostgreSQL server found under /usr/lib/postgresql/*/bin." \
         "Install the Debian package postgresql, or set PG_BINDIR." >&2
    exit 1
fi

# PostgreSQL refuses to run as root; the cluster then belongs to the postgres system user.
as_cluster_owner=()
if [[ "$(id -u)" -eq 0 ]]; then
    as_cluster_owner=(runuser -u postgres --)
fi

# Under /tmp, whatever TMPDIR says: the postgres user must reach it, and a socket path has
# to stay short.
work="$(mktemp -d /tmp/pennyloft-schema.XXXXXX)"
data="$work/data"
stop_cluster() {
    if [[ -f "$data/postmaster.pid" ]]; then
        "${as_cluster_owner[@]}" "$pg_bin/pg_ctl" -D "$data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap stop_cluster EXIT
trap 'exit 1' INT TERM
if [[ ${#as_cluster_owner[@]} -gt 0 ]]; then
    chown postgres: "$work"
fi

"${as_cluster_owner[@]}" "$pg_bin/initdb" -D "$data" -U postgres -A trust -E UTF8 \
    --locale=C.UTF-8 --no-sync >"$work/initdb.log" 2>&1 \
    || { cat "$work/initdb.log" >&2; exit 1; }
# No TCP listener at all (-h ''): the socket in the private folder is the only way in.
# wal_level=logical as on a hosted project, where the publication feeds Realtime.
"${as_cluster_owner[@]}" "$pg_bin/pg_ctl" -D "$data" -l "$work/server.log" -w -t 30 \
    -o "-h '' -k $work -p 5432 -F -c wal_level=logical" start >/dev/null \
    || { cat "$work/server.log" >&2; exit 1; }

psql=("$pg_bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$work" -p 5432 -U postgres)

template=ledger_template
"${psql[@]}" -d postgres -c "create database $template"
"${psql[@]}" -d "$template" -f "$here/auth_stand_in.sql"
for migration in "$migrations"/*.sql; do
    "${psql[@]}" -d "$template" -f "$migration"
done
"${psql[@]}" -d "$template" -f "$here/fixture.sql"

cases=("$@")
if [[ ${#cases[@]} -eq 0 ]]; then
    for file in "$here"/cases/*.sql; do
        cases+=("$(basename "$file" .sql)")
    done
fi

failed=()
for name in "${cases[@]}"; do
    "${psql[@]}" -d postgres -c "create database \"$name\" template $template"
    if "${psql[@]}" -d "$name" -f "$here/cases/$name.sql" >"$work/$name.log" 2>&1; then
        echo "PASS $name"
    else
        echo "FAIL $name"
        sed 's/^/    /' "$work/$name.log"
        failed+=("$name")
    fi
done

if [[ ${#failed[@]} -gt 0 ]]; then
    echo "${#failed[@]} of ${#cases[@]} schema cases failed: ${failed[*]}"
    exit 1
fi
echo "All ${#cases[@]} schema cases passed."
