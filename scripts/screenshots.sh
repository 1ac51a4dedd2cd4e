#!/usr/bin/env bash
# Renders every screen of Pennyloft, in the light and the dark theme, into a folder of PNGs
# (default: screenshots/). Each picture is taken of a throw-away embedded backend with a
# freshly signed-up user and demo data, under a virtual display.
#
#   scripts/screenshots.sh [out-dir] [extra pennyloft options...]
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-screenshots}"
shift || true
program=build/bin/pennyloft
[ -x "$program" ] || scripts/build.sh
mkdir -p "$out"

demo=()
"$program" --help 2>/dev/null | grep -q -- '--demo-data' && demo=(--demo-data)

routes=(
    /login
    /
    "/?tab=1"
    "/?dialog=reset"
    "/?dialog=logout"
    "/?dialog=fallback"
    /transactions
    /budgets
    /cashbacks
    /statistics
    /ai
    /add_account
    /add_transaction
    /add_budget
    "/add_cashback?expenseId=1"
    /add_investment
)

for theme in light dark; do
    for route in "${routes[@]}"; do
        name=$(printf '%s' "$route" | sed -e 's|^/$|home|' -e 's|^/?|home?|' -e 's|^/||' -e 's|[/?=&]|_|g')
        file="$out/${name}-${theme}.png"
        if xvfb-run -a -s "-screen 0 1280x1024x24" "$program" --screenshot "$file" --route "$route" \
            --theme "$theme" --size 440x880 "${demo[@]}" "$@" 2>/dev/null; then
            echo "$file"
        else
            echo "failed: $route ($theme)" >&2
        fi
    done
done
