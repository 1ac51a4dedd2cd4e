#!/usr/bin/env bash
# Configures and builds Pennyloft into build/ (installing what is missing first).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# ccache (found by CMake) keys its cache on paths below this folder, and not on the folder itself
# (the build has debug information), so clones elsewhere share it.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
