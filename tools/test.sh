#!/usr/bin/env bash
# Set-up, build, and run the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/build.sh
jobs=$(nproc 2>/dev/null || echo 2)
ctest --test-dir BUILD --output-on-failure -j "$jobs"
# A short run of the workbook reader's fuzzer in its own clang build (BUILD-fuzz).
bash tests/fuzz/run_fuzz.sh 60
