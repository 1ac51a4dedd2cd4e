#!/bin/sh
# Runs the start-up benchmark (startup_bench.cpp) under Xvfb with a private D-Bus session and a
# Secret Service (gnome-keyring) that keeps the test user's session, as a desktop would.
#   bench/startup/run.sh [--build DIR] [--runs 7] [--sizes 0,20000,100000] [--routes /,/transactions]
#                        [--baseline path-of-an-earlier-pennyloft]
# Needs the Debian packages xvfb, dbus and gnome-keyring.
set -eu

build="build"
if [ "${1:-}" = "--build" ]; then
    build="$2"
    shift 2
fi
for tool in xvfb-run dbus-run-session gnome-keyring-daemon; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: apt-get install xvfb dbus gnome-keyring" >&2; exit 1; }
done

keyring_home=$(mktemp -d)
trap 'rm -rf "$keyring_home"' EXIT
bench="$(cd "$build/bin" && pwd)/startup_bench"

# The keyring lives in a throw-away home, unlocked with a throw-away password.
HOME="$keyring_home" XDG_DATA_HOME="$keyring_home/share" exec xvfb-run -a -s "-screen 0 1280x1024x24" \
    dbus-run-session -- sh -c '
        printf throwaway | gnome-keyring-daemon --unlock --components=secrets >/dev/null
        exec "$0" "$@"' "$bench" "$@"
