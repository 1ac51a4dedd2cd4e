#!/usr/bin/env bash
# Tries the packages that scripts/package.sh made (build/packages/) as a user gets them:
#
# 1. the Debian package: installed with apt-get, /usr/bin/pennyloft started for its version and
#    for a screenshot under a virtual display, the desktop entry and metainfo validated, the
#    icons present, the package removed again;
# 2. Pennyloft_Linux.tar.gz: unpacked into a temporary folder whose path has a space in it, and
#    the same runs from there, with the system's copies of everything the folder ships (Qt,
#    its plugins and QML modules, the fonts) hidden, so it shows that the folder needs none
#    of them.
#
# Installing needs root (CI runs as root); without it the script says so and fails.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${PENNYLOFT_BUILD_DIR:-build}"

if [ "$(id -u)" -ne 0 ]; then
    echo "test-package.sh: installing the Debian package needs root (CI runs as root); nothing was tested" >&2
    exit 1
fi
scripts/install-deps.sh --packaging

deb=$(ls "$PWD/$build"/packages/pennyloft_*.deb 2>/dev/null || true)
tarball="$PWD/$build/packages/Pennyloft_Linux.tar.gz"
if [ -z "$deb" ] || [ ! -f "$tarball" ]; then
    echo "test-package.sh: no packages in $build/packages; run scripts/package.sh first" >&2
    exit 1
fi
version=$(dpkg-deb -f "$deb" Version)
app_id=app.pennyloft.Pennyloft

work=$(mktemp -d)
failures=0
cleanup() {
    dpkg -s pennyloft >/dev/null 2>&1 && apt-get purge -y -qq pennyloft >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT

pass() { echo "  ok   $*"; }
fail() { echo "  FAIL $*"; failures=$((failures + 1)); }

# check_version PROGRAM [wrapper...]: the program prints its version without a display.
check_version() {
    local program="$1"
    shift
    local output
    if output=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen "$@" "$program" --version 2>&1) \
        && grep -q "$version" <<<"$output"; then
        pass "$program --version: $output"
    else
        fail "$program --version printed: $output"
    fi
}

# check_screenshot PROGRAM NAME [wrapper...]: the program opens its window under a virtual
# display and renders it with the example ledger into a PNG.
check_screenshot() {
    local program="$1" name="$2"
    shift 2
    local png="$work/$name.png" log="$work/$name.log"
    if xvfb-run -a -s "-screen 0 1280x1024x24" "$@" "$program" --screenshot "$png" --demo-data >"$log" 2>&1 \
        && [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] \
        && [ "$(stat -c %s "$png")" -gt 20000 ]; then
        pass "$program --screenshot: $(stat -c %s "$png") bytes"
    else
        fail "$program --screenshot (log below)"
        sed 's/^/       /' "$log"
    fi
    if grep -q "Noto Sans SC is not installed" "$log"; then
        fail "$program did not find its fonts"
    fi
}

echo "Debian package $(basename "$deb")"
if DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1; then
    pass "apt-get install"
    check_version /usr/bin/pennyloft
    check_screenshot /usr/bin/pennyloft deb
    for program in pennyloft-server pennyloft-release; do
        [ -x "/usr/bin/$program" ] && pass "/usr/bin/$program installed" || fail "/usr/bin/$program missing"
    done
    desktop_file=/usr/share/applications/$app_id.desktop
    if desktop-file-validate "$desktop_file"; then pass "desktop-file-validate $desktop_file"; else fail "desktop-file-validate $desktop_file"; fi
    metainfo=/usr/share/metainfo/$app_id.metainfo.xml
    if appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1; then
        pass "appstreamcli validate $metainfo"
    else
        fail "appstreamcli validate $metainfo"
        sed 's/^/       /' "$work/appstream.log"
    fi
    for icon in scalable/apps/$app_id.svg 256x256/apps/$app_id.png 48x48/apps/$app_id.png; do
        [ -s "/usr/share/icons/hicolor/$icon" ] && pass "icon $icon" || fail "icon $icon missing"
    done
    if apt-get purge -y -qq pennyloft >/dev/null 2>&1 && [ ! -e /usr/bin/pennyloft ] && [ ! -e "$desktop_file" ]; then
        pass "apt-get purge removes it"
    else
        fail "apt-get purge left files behind"
    fi
else
    fail "apt-get install"
    sed 's/^/       /' "$work/apt.log"
fi

echo "Relocatable $(basename "$tarball")"
folder="$work/Penny loft/应用"
mkdir -p "$folder"
tar -xzf "$tarball" -C "$folder"
[ -x "$folder/pennyloft" ] && pass "unpacked, pennyloft at the top of the folder" || fail "no pennyloft at the top of the archive"

# Every program and plugin finds every library it needs, and Qt's from the folder.
missing=$(find "$folder" -type f \( -name pennyloft -o -name pennyloft-server -o -name '*.so*' \) -print0 \
    | xargs -0 ldd 2>/dev/null | grep -E 'not found|libQt6[^ ]* => /(usr/)?lib' | sort -u || true)
[ -z "$missing" ] && pass "every library resolves, Qt's inside the folder" || fail "libraries resolved wrongly:
$missing"

# In a private mount namespace: hides the system's copies of Qt, its plugins and QML modules,
# the other libraries of the program's own stack that the folder ships, and the fonts. (Not
# every library the folder ships: the system's own libraries load theirs from the system.)
# A script of its own, not a shell function: xvfb-run runs the command through sh, which does
# not pass bash's exported functions on.
hidden="$work/hidden.sh"
cat >"$hidden" <<'SH'
#!/usr/bin/env bash
# hidden.sh FOLDER PROGRAM [ARGS...]: runs PROGRAM with the system's copies hidden.
set -euo pipefail
folder="$1"
shift
for lib in "$folder"/lib/libQt6* "$folder"/lib/libQCoro* "$folder"/lib/libqt6keychain* \
    "$folder"/lib/libicu* "$folder"/lib/libsodium* "$folder"/lib/libxkbcommon*; do
    [ -e "$lib" ] || continue
    name=$(basename "$lib")
    for dir in /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu /usr/lib; do
        if [ -e "$dir/$name" ]; then mount --bind /dev/null "$dir/$name"; fi
    done
done
for dir in /usr/lib/x86_64-linux-gnu/qt6 /usr/share/fonts /usr/share/qt6; do
    if [ -d "$dir" ]; then mount -t tmpfs none "$dir"; fi
done
exec "$@"
SH
chmod +x "$hidden"
isolated=()
if unshare -m true 2>/dev/null; then
    isolated=(unshare -m "$hidden" "$folder")
    pass "system copies of Qt, its QML modules and the fonts hidden for the runs below"
else
    echo "  note: no mount namespace here; the runs below may also see the system's Qt"
fi
check_version "$folder/pennyloft" "${isolated[@]}"
check_screenshot "$folder/pennyloft" tarball "${isolated[@]}"

if [ "$failures" -eq 0 ]; then
    echo "test-package.sh: both packages work as installed"
else
    echo "test-package.sh: $failures check(s) failed" >&2
    exit 1
fi
