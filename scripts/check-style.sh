#!/usr/bin/env bash
# Checks the code's layout against .clang-format and, once the program is built into build/,
# every QML file with qmllint. Exits non-zero and names the files when something is off.
#   scripts/check-style.sh          check (what CI runs)
#   scripts/check-style.sh --fix    rewrite the C++ files in the agreed layout
#   scripts/check-style.sh --staged check only the files staged for commit (the pre-commit hook)
set -euo pipefail
cd "$(dirname "$0")/.."

mode="${1:-check}"
clang_format="$(command -v clang-format-14 || command -v clang-format || true)"
if [ -z "$clang_format" ]; then
    echo "clang-format is missing: run scripts/install-deps.sh" >&2
    exit 2
fi

if [ "$mode" = "--staged" ]; then
    mapfile -t cpp < <(git diff --cached --name-only --diff-filter=ACMR -- '*.cpp' '*.h')
    mapfile -t qml < <(git diff --cached --name-only --diff-filter=ACMR -- '*.qml')
else
    mapfile -t cpp < <(git ls-files -- '*.cpp' '*.h')
    mapfile -t qml < <(git ls-files -- 'src/*.qml')
fi

if [ "$mode" = "--fix" ]; then
    [ ${#cpp[@]} -eq 0 ] || "$clang_format" -i "${cpp[@]}"
    exit 0
fi

status=0
if [ ${#cpp[@]} -gt 0 ] && ! "$clang_format" --dry-run --Werror "${cpp[@]}" 2>/tmp/pennyloft-format.$$; then
    echo "These files are not in the layout of .clang-format (scripts/check-style.sh --fix mends them):" >&2
    grep -oE '^[^:]+\.(cpp|h)' /tmp/pennyloft-format.$$ | sort -u | sed 's/^/  /' >&2
    status=1
fi
rm -f /tmp/pennyloft-format.$$

if [ ${#qml[@]} -gt 0 ]; then
    if [ -d build/qml ]; then
        scripts/lint-qml.sh "${qml[@]}" || status=1
    else
        echo "QML not checked: build the program first (scripts/build.sh)" >&2
    fi
fi
exit $status
