#!/usr/bin/env bash
# Runs qmllint over the given QML files (all of src/ without arguments) against the built
# module in build/qml; .qmllint.ini says which findings are warnings. Exits non-zero when
# qmllint prints a warning (or fails), zero when it prints none; "Info:" lines do not count.
set -euo pipefail
cd "$(dirname "$0")/.."
qmllint=/usr/lib/qt6/bin/qmllint
[ -x "$qmllint" ] || qmllint="$(command -v qmllint6 || command -v qmllint)"
if [ ! -f build/qml/Pennyloft/qmldir ]; then
    echo "lint-qml: build/qml/Pennyloft is missing: build the program first (scripts/build.sh)" >&2
    exit 2
fi
if [ $# -eq 0 ]; then
    mapfile -t files < <(git ls-files -- 'src/*.qml')
    set -- "${files[@]}"
fi
status=0
output=$("$qmllint" -I build/qml "$@" 2>&1) || status=$?
[ -z "$output" ] || printf '%s\n' "$output"
warnings=$(grep -c '^Warning:' <<<"$output" || true)
if [ "$status" -ne 0 ] || [ "$warnings" -gt 0 ]; then
    echo "lint-qml: $warnings warning(s)" >&2
    exit 1
fi
