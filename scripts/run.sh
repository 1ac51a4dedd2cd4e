#!/usr/bin/env bash
# Builds Pennyloft (installing what is missing) and starts it. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
exec build/bin/pennyloft "$@"
