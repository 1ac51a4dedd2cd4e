#!/usr/bin/env bash
# Builds Pennyloft (installing what is missing) and runs the whole test suite with CTest.
# Tests start the servers they need themselves: the local backend on a free loopback port,
# a throw-away PostgreSQL cluster for the schema tests.
set -euo pipefail
cd "$(dirname "$0")/.."
PENNYLOFT_WERROR=ON scripts/build.sh
# The C++ layout and the QML lint, against the module just built.
scripts/check-style.sh
ctest --test-dir build --output-on-failure -j 2 "$@"
