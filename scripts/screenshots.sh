#!/usr/bin/env bash
# Renders every screen of Pennyloft, in the light and the dark theme, into a folder of PNGs
# (default: screenshots/). Each picture is taken of a throw-away embedded backend with a
# freshly signed-up user and demo data, under a virtual display.
#
#   scripts/screenshots.sh [out-dir] [extra pennyloft options...]
#
# Every screen is rendered at the window sizes in SIZES, by default a narrow window and two
# desktop ones ("440x880 1280x800 1920x1080"); a size other than 440x880 is named in the file name.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-screenshots}"
shift || true
program=build/bin/pennyloft
[ -x "$program" ] || scripts/build.sh
mkdir -p "$out"

# Every picture relies on these options; a program without one of them is a wrong build, not a
# reason to take different pictures.
help=$("$program" --help) || { echo "screenshots: $program --help failed" >&2; exit 1; }
for option in --screenshot --route --theme --size --demo-data; do
    grep -q -- "$option" <<<"$help" || { echo "screenshots: $program has no $option option" >&2; exit 1; }
done
demo=(--demo-data)

routes=(
    /login
    /
    "/?tab=1"
    "/?dialog=reset"
    "/?dialog=logout"
    "/?dialog=fallback"
    /transactions
    "/transactions?type=expense"
    "/transactions?sheet=actions"
    "/transactions?dialog=delete"
    "/transactions?q=%E9%A5%AD"
    "/transactions?q=zzzz"
    /budgets
    /cashbacks
    "/cashbacks?dialog=delete"
    /statistics
    "/statistics?tab=1"
    "/statistics?month=2020-01"
    "/statistics?dialog=picker"
    /ai
    "/ai?generate=1"
    "/ai?dialog=settings"
    /add_account
    /add_transaction
    "/add_transaction?type=income"
    "/add_transaction?type=transfer"
    "/add_transaction?sheet=picker"
    "/add_transaction?type=transfer&sheet=picker"
    "/add_transaction?sheet=note"
    "/add_transaction?dialog=category"
    /add_budget
    "/add_cashback?expenseId=1"
    /add_investment
    "/import"
    "/import?file=tests/features/import/data/alipay_gb18030.csv"
    "/import?file=tests/features/import/data/alipay_gb18030.csv&sheet=mapping"
    "/import?file=tests/features/import/data/alipay_gb18030.csv&row=0"
    "/import?file=tests/features/import/data/bank_gb18030.csv"
    /imports
)

# The same screens again for a user who has recorded nothing yet.
empty_routes=(
    /
    /transactions
    /add_transaction
    /budgets
    /cashbacks
    /add_budget
    /statistics
    "/statistics?tab=1"
)

# The AI report while the service writes it and once it is there, from a stand-in service
# ("/ai?generate=1" alone shows the failure of a user who has set no key yet).
ai_modes=(
    slow
    report
)

# shoot ROUTE THEME NAME-SUFFIX [pennyloft options...]
shoot() {
    local route="$1" theme="$2" suffix="$3"
    shift 3
    local name
    name=$(printf '%s' "$route" | sed -e 's|^/$|home|' -e 's|^/?|home?|' -e 's|^/||' -e 's|[/?=&]|_|g')
    local size_suffix=""
    [ "$size" = 440x880 ] || size_suffix="-$size"
    local file="$out/${name}${suffix}${size_suffix}-${theme}.png"
    local errors
    if errors=$(xvfb-run -a -s "-screen 0 1920x1200x24" "$program" --screenshot "$file" --route "$route" \
        --theme "$theme" --size "$size" "$@" 2>&1 >/dev/null); then
        echo "$file"
    else
        echo "failed: $route ($theme): $errors" >&2
        failures=$((failures + 1))
    fi
}
failures=0

for size in ${SIZES:-440x880 1280x800 1920x1080}; do
    for theme in light dark; do
        for route in "${routes[@]}"; do
            shoot "$route" "$theme" "" "${demo[@]}" "$@"
        done
        for route in "${empty_routes[@]}"; do
            shoot "$route" "$theme" "-empty" "$@"
        done
        for mode in "${ai_modes[@]}"; do
            shoot "/ai?generate=1" "$theme" "-$mode" "${demo[@]}" --demo-ai "$mode" "$@"
        done
    done
done
if [ "$failures" -gt 0 ]; then
    echo "screenshots: $failures pictures failed" >&2
    exit 1
fi
