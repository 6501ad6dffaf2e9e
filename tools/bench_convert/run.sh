#!/usr/bin/env bash
# Builds nupera-convert, the reference database and the benchmark helpers,
# makes the workbooks (65,536 address rows; one row; a large workbook of four
# sheets of 65,536 × 20 mixed cells, kept in the build folder once made), and
# times nupera-convert as whole processes interleaved with LibreOffice's open
# and save of the same workbook, printing every target beside its figure.
#
#   tools/bench_convert/run.sh [ROWS]
#
# NUPERA_BENCH_PAIRS sets the pairs A B A B (at least and by default 5);
# NUPERA_BENCH_SKIP_LARGE=1 leaves the large workbook out (LibreOffice takes
# the better part of a minute on it).
set -euo pipefail
cd "$(dirname "$0")/../.."
rows=${1:-65536}
build=${NUPERA_BENCH_BUILD_DIR:-BUILD-bench}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNUPERA_BUILD_TESTS=OFF -DNUPERA_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" --target nupera-convert bench_lookups bench_key_derivation nupera_reference_database >/dev/null

work=$(mktemp -d /tmp/bench-convert-XXXXXX)
trap 'rm -rf "$work"' EXIT
sources=(data/hokkaido_ken_all.csv data/mergers.csv)
/usr/bin/python3 tools/bench_convert/make_workbook.py "${sources[@]}" "$work/addresses.xls" "$work/addresses.txt" "$rows"
/usr/bin/python3 tools/bench_convert/make_workbook.py "${sources[@]}" "$work/one-row.xls" "$work/one-row.txt" 1
# The large workbook takes minutes to write: made once, again only when its script changes.
large="$build/bench-large-workbook.xls"
if [ "${NUPERA_BENCH_SKIP_LARGE:-0}" = 1 ]; then
  large=-
elif [ ! -s "$large" ] || [ tools/bench_convert/make_large_workbook.py -nt "$large" ]; then
  echo "making the large workbook (a few minutes, once)"
  /usr/bin/python3 tools/bench_convert/make_large_workbook.py "${sources[@]}" "$large.part"
  mv "$large.part" "$large"
fi
/usr/bin/python3 tools/bench_convert/compare.py "$build" "$work" "$work/addresses.xls" "$work/one-row.xls" "$large" \
  "$work/addresses.txt"
