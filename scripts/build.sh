#!/usr/bin/env bash
# Configures and builds Pennyloft into build/ (installing what is missing first).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# ccache (found by CMake) keys its cache on paths below this folder, and not on the folder itself
# (the build has debug information), so clones elsewhere share it.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
# PENNYLOFT_WERROR=ON (scripts/test.sh sets it) builds with warnings as errors; left unset, the
# build folder keeps what it was configured with.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    ${PENNYLOFT_WERROR:+-DPENNYLOFT_WERROR="$PENNYLOFT_WERROR"} >/dev/null
cmake --build build -j "$(nproc)"
