#!/usr/bin/env bash
# Builds the desktop program's benchmark, makes the converter benchmark's
# 65,536-row workbook of Hokkaido addresses, and times the desktop program's
# whole road (start, sheet load, run, closing report; offscreen) as whole
# processes interleaved with nupera-convert on the same workbook and
# LibreOffice's open and save of it, printing the target beside its figure.
#
#   tools/bench_window_run/run.sh [ROWS]
#
# NUPERA_BENCH_PAIRS sets the rounds (at least and by default 5).
set -euo pipefail
cd "$(dirname "$0")/../.."
rows=${1:-65536}
build=${NUPERA_BENCH_BUILD_DIR:-BUILD-bench}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNUPERA_BUILD_TESTS=OFF -DNUPERA_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" --target bench_window_run nupera-convert nupera_reference_database >/dev/null

work=$(mktemp -d /tmp/bench-window-XXXXXX)
trap 'rm -rf "$work"' EXIT
book="$work/addresses.xls"
/usr/bin/python3 tools/bench_convert/make_workbook.py data/hokkaido_ken_all.csv data/mergers.csv \
  "$book" "$work/addresses.txt" "$rows"
/usr/bin/python3 tools/bench_window_run/compare.py "$build" "$work" "$book"
