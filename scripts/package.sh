#!/usr/bin/env bash
# Makes Pennyloft's Linux packages from the build in build/ (building the programs first if they
# are out of date), into build/packages/:
#
#   pennyloft_<version>_<arch>.deb   the Debian package: /usr/bin/pennyloft, the desktop entry,
#                                    icons and metainfo; Qt and the fonts from Debian's packages
#   Pennyloft_Linux.tar.gz           the relocatable folder that the update service installs:
#                                    unpacked anywhere, it runs with its own Qt, QML and fonts
#
# and checks the Debian package with lintian, which must find no error.
# scripts/test-package.sh then tries both as a user gets them. docs/releases.md has the rest.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${PENNYLOFT_BUILD_DIR:-build}"

scripts/install-deps.sh --packaging
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Configure again so the packages name this build's date, then build what they hold.
cmake "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target pennyloft pennyloft-server pennyloft-release pennyloft_changelog

out="$build/packages"
rm -rf "$out"
log="$build/cpack.log"
if ! (cd "$build" && cpack -G DEB && cpack -G TGZ) >"$log" 2>&1; then
    cat "$log" >&2
    echo "package.sh: cpack failed (log: $log)" >&2
    exit 1
fi
grep -E 'Run-time packages|package: .* generated' "$log" || true
deb=$(ls "$out"/pennyloft_*.deb)
tarball="$out/Pennyloft_Linux.tar.gz"
[ -f "$deb" ] && [ -f "$tarball" ] || { echo "package.sh: cpack made no packages" >&2; exit 1; }

echo "lintian $deb:"
lintian --fail-on error "$deb"
echo "lintian: no errors"
ls -l "$deb" "$tarball"
