#!/usr/bin/env bash
# Builds nupera-convert, the reference database and the lookup benchmark,
# makes a 65,536-row workbook of Hokkaido addresses, times the whole
# conversion with a postal-code column against LibreOffice's mere open and
# save of the same workbook, measures prefix lookups a second, and prints the
# figures beside the targets.
#
#   tools/bench_convert/run.sh [ROWS]
set -euo pipefail
cd "$(dirname "$0")/../.."
rows=${1:-65536}
build=${NUPERA_BENCH_BUILD_DIR:-BUILD-bench}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNUPERA_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target nupera-convert bench_lookups nupera_reference_database >/dev/null

calc() { /usr/bin/python3 -c "print($1)"; }

work=$(mktemp -d /tmp/bench-convert-XXXXXX)
trap 'rm -rf "$work"' EXIT
book="$work/addresses.xls"
/usr/bin/python3 tools/bench_convert/make_workbook.py data/hokkaido_ken_all.csv data/mergers.csv \
  "$book" "$work/addresses.txt" "$rows"
database="$build/bin/2008 ヌペラ北海道.MDB"
settings="$build/bin/nupera.ini"

echo "== prefix lookups in the address index"
lookups=$("$build/bin/bench_lookups" "$database" "$settings" "$work/addresses.txt")
echo "$lookups"
rate=$(echo "$lookups" | sed -n 's/^lookups_per_second=//p')

echo "== nupera-convert, $rows rows, postal-code column"
start=$(date +%s.%N)
"$build/bin/nupera-convert" "$book" --sheet 住所録 --address-column B --postal-column C \
  --database "$database" --settings "$settings" --output "$work/converted.xls" --report json
end=$(date +%s.%N)
ours=$(calc "$end - $start")
printf 'convert_seconds=%.3f\n' "$ours"

echo "== LibreOffice headless, open and save as .xls only"
# A first conversion creates LibreOffice's profile; only the second is timed.
soffice --headless "-env:UserInstallation=file://$work/lo-profile" --convert-to xls --outdir "$work/lo-warm" \
  "$book" >/dev/null 2>&1
start=$(date +%s.%N)
soffice --headless "-env:UserInstallation=file://$work/lo-profile" --convert-to xls --outdir "$work/lo-out" \
  "$book" >/dev/null 2>&1
end=$(date +%s.%N)
theirs=$(calc "$end - $start")
printf 'libreoffice_seconds=%.3f\n' "$theirs"

echo "== against the targets"
printf 'convert / libreoffice = %.2f%% (target: at most 5%%)\n' "$(calc "100 * $ours / $theirs")"
printf 'lookups per second = %.0f (target: at least 1000000)\n' "$rate"
