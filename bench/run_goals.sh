#!/bin/sh
# Measures the goals of speed and memory in one go, on an already built tree:
#   bench/run_goals.sh [--build DIR] [--runs 7]
# 1. cold start to the first frame with data beside a bare Qt Quick window, at 0, 20,000 and
#    100,000 transactions, with and without snapshots, and peak memory (bench/startup/run.sh);
# 2. save an expense until the list is redrawn, at 20,000 and 100,000 (save_redraw_bench);
# 3. the longest stall of the interface thread while a 20,000-row table is read
#    (interface_stall_bench).
# Needs the Debian packages xvfb, dbus and gnome-keyring for the first. Takes 10 to 20 minutes.
set -eu

build="build"
runs=7
while [ $# -gt 0 ]; do
    case "$1" in
    --build) build="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    *) echo "usage: $0 [--build DIR] [--runs N]" >&2; exit 2 ;;
    esac
done
here="$(cd "$(dirname "$0")" && pwd)"
bin="$(cd "$build/bin" && pwd)"

echo "## Start-up"
sh "$here/startup/run.sh" --build "$build" --runs "$runs"
echo
echo "## Save to redraw"
"$bin/save_redraw_bench" --benchmark_counters_tabular=true
echo
echo "## Interface-thread stalls"
"$bin/interface_stall_bench"
