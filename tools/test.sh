#!/usr/bin/env bash
# Set-up, build, and run the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/build.sh
jobs=$(nproc 2>/dev/null || echo 2)
ctest --test-dir BUILD --output-on-failure -j "$jobs"
