#!/usr/bin/env bash
# Builds nupera-convert and the workbook engine's benchmark, makes a
# 65,536-row address workbook with xlwt, and times nupera-convert on it (and
# the engine's own edit) as whole processes interleaved with LibreOffice's
# open and save of the same file, printing every target beside its figure.
#
#   tools/bench_xls/run.sh [ROWS]
#
# NUPERA_BENCH_PAIRS sets the rounds A B A B (at least and by default 5).
set -euo pipefail
cd "$(dirname "$0")/../.."
rows=${1:-65536}
build=${NUPERA_BENCH_BUILD_DIR:-BUILD-bench}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNUPERA_BUILD_TESTS=OFF -DNUPERA_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" --target bench_xls nupera-convert nupera_reference_database >/dev/null

work=$(mktemp -d /tmp/bench-xls-XXXXXX)
trap 'rm -rf "$work"' EXIT
book="$work/addresses.xls"
/usr/bin/python3 tools/bench_xls/make_addresses.py "$book" "$rows"
/usr/bin/python3 tools/bench_xls/compare.py "$build" "$work" "$book"
