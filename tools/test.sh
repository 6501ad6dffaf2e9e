#!/usr/bin/env bash
# Set-up, build, and run the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
# No source includes a header of a higher layer.
/usr/bin/python3 tools/check_layers.py
bash tools/build.sh
jobs=$(nproc 2>/dev/null || echo 2)
ctest --test-dir BUILD --output-on-failure -j "$jobs"
# The Debian package: built, checked with lintian, installed (system-wide in
# CI, unpacked into a scratch folder elsewhere), used and removed.
bash tools/package/test-deb.sh
# Short runs of the workbook fuzzers (reading; editing and saving) in their own clang build (BUILD-fuzz).
bash tests/fuzz/run_fuzz.sh 60 1 xls_reader_fuzzer
bash tests/fuzz/run_fuzz.sh 30 1 xls_edit_fuzzer
bash tests/fuzz/run_fuzz.sh 45 1 xlsx_reader_fuzzer
bash tests/fuzz/run_fuzz.sh 30 1 xlsx_edit_fuzzer
# And of the address snapshot fuzzer (the index as the reference database stores it).
bash tests/fuzz/run_fuzz.sh 20 1 address_snapshot_fuzzer
