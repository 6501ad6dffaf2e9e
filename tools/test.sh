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
# The fuzzers, in their own clang build (BUILD-fuzz): every kept input (the
# real workbooks of ../shared/corpus, when there, and the regressions), then a
# run of fixed length from a fixed seed, so that the same commit always gets
# the same verdict. The long random run is tools/fuzz.sh.
bash tests/fuzz/run_fuzz.sh --repeatable 60000 xls_reader_fuzzer
bash tests/fuzz/run_fuzz.sh --repeatable 6000 xls_edit_fuzzer
bash tests/fuzz/run_fuzz.sh --repeatable 12000 xlsx_reader_fuzzer
bash tests/fuzz/run_fuzz.sh --repeatable 4000 xlsx_edit_fuzzer
# And the address snapshot fuzzer (the index as the reference database stores it).
bash tests/fuzz/run_fuzz.sh --repeatable 100000 address_snapshot_fuzzer
