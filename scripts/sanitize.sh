#!/usr/bin/env bash
# Builds the tests of the parts that own lifetimes — the credential and preferences stores, the
# backend client, the live collections, the local server — with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-sanitize/, and runs them. Any finding fails its test.
# Arguments go to ctest.
#
# Leak checking is off unless LEAKS=1: at exit it reports what a test leaves to the event loop it
# no longer runs (objects whose deleteLater() never comes, requests still in flight), which the
# program, ending the same way, leaves to the operating system too. Use it to look for a leak
# while the program runs, test by test.
set -euo pipefail
cd "$(dirname "$0")/.."

tests=(
    tst_signal_wait tst_credential_store tst_preferences_store
    tst_session tst_backend_errors tst_realtime_client tst_table_stream
    tst_auth_integration tst_rest_integration tst_table_stream_integration
    tst_live_collection tst_derived_state tst_session_gate tst_app_container_services
    tst_collections_live tst_transactions_snapshot
    tst_server_auth tst_server_rest tst_server_rules tst_server_storage tst_server_limits tst_http_layer
    tst_http_tear_down
    tst_realtime_protocol tst_realtime_service tst_realtime_local_server
    tst_pinyin_pattern tst_transaction_search_index tst_transaction_search
)

scripts/install-deps.sh
# As in build.sh: ccache keys on paths below this folder, so a fresh clone reuses earlier compiles.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPENNYLOFT_SANITIZE=ON \
      -DPENNYLOFT_BUILD_BENCH=OFF >/dev/null
cmake --build build-sanitize -j "$(nproc)" --target "${tests[@]}"

pattern="^($(IFS='|'; echo "${tests[*]}"))\$"
export ASAN_OPTIONS="detect_leaks=${LEAKS:-0}:abort_on_error=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir build-sanitize --output-on-failure -j 2 -R "$pattern" "$@"
