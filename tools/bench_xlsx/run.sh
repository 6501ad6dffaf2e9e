#!/usr/bin/env bash
# Builds nupera-convert and the reference database, makes a 65,536-row
# address workbook as .xlsx with openpyxl, and times nupera-convert on it as
# whole processes interleaved with LibreOffice's open and save of the same
# .xlsx, printing every target beside its figure.
#
#   tools/bench_xlsx/run.sh [ROWS]
#
# NUPERA_BENCH_PAIRS sets the pairs A B A B (at least and by default 5).
set -euo pipefail
cd "$(dirname "$0")/../.."
rows=${1:-65536}
build=${NUPERA_BENCH_BUILD_DIR:-BUILD-bench}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNUPERA_BUILD_TESTS=OFF -DNUPERA_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" --target nupera-convert nupera_reference_database >/dev/null

work=$(mktemp -d /tmp/bench-xlsx-XXXXXX)
trap 'rm -rf "$work"' EXIT
book="$work/addresses.xlsx"
/usr/bin/python3 tools/bench_xlsx/make_workbook.py data/hokkaido_ken_all.csv data/mergers.csv "$book" "$rows"
/usr/bin/python3 tools/bench_xlsx/compare.py "$build" "$work" "$book"
