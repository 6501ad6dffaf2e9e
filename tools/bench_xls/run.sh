#!/usr/bin/env bash
# Builds the workbook benchmark, makes a 65,536-row address workbook with
# xlwt, times our whole edit of it and LibreOffice's mere open-and-save of the
# same file, and prints the figures beside the targets.
#
#   tools/bench_xls/run.sh [ROWS]
set -euo pipefail
cd "$(dirname "$0")/../.."
rows=${1:-65536}
build=${NUPERA_BENCH_BUILD_DIR:-BUILD-bench}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNUPERA_BUILD_TESTS=OFF -DNUPERA_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" --target bench_xls >/dev/null

work=$(mktemp -d /tmp/bench-xls-XXXXXX)
trap 'rm -rf "$work"' EXIT
book="$work/addresses.xls"
/usr/bin/python3 tools/bench_xls/make_addresses.py "$book" "$rows"

echo "== nupera workbook engine"
ours=$("$build/tools/bench_xls/bench_xls" "$book" "$work/edited.xls")
echo "$ours" | grep -v '^edit_seconds='
our_seconds=$(echo "$ours" | sed -n 's/^edit_seconds=//p')

echo "== LibreOffice headless, open and save as .xls only"
read -r lo_seconds lo_times <<<"$(bash tools/libreoffice_open_save_seconds.sh "$book" "$work")"
printf 'open and save time    %.3f s (median of 3: %s s)\n' "$lo_seconds" "$lo_times"

echo "== ratio"
awk -v ours="$our_seconds" -v lo="$lo_seconds" 'BEGIN {
  ratio = 100 * ours / lo
  printf "our edit / LibreOffice open-and-save   %.2f %%  (target at most 5 %%: %s)\n", ratio, ratio <= 5 ? "met" : "MISSED"
}'
