#!/usr/bin/env bash
# Runs qmllint over the given QML files (all of src/ without arguments) against the built
# module in build/qml; .qmllint.ini says which warnings count.
set -euo pipefail
cd "$(dirname "$0")/.."
qmllint=/usr/lib/qt6/bin/qmllint
[ -x "$qmllint" ] || qmllint="$(command -v qmllint6 || command -v qmllint)"
if [ $# -eq 0 ]; then
    mapfile -t files < <(git ls-files -- 'src/*.qml')
    set -- "${files[@]}"
fi
"$qmllint" -I build/qml "$@"
