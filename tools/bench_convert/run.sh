#!/usr/bin/env bash
# Builds nupera-convert, the reference database and the lookup benchmark,
# makes a 65,536-row workbook of Hokkaido addresses, times the whole
# conversion with a postal-code column (median of five runs, and the peak
# memory) against LibreOffice's mere open and save of the same workbook
# (median of three after a warm-up), measures prefix lookups a second, and
# prints the figures beside the targets.
#
#   tools/bench_convert/run.sh [ROWS]
set -euo pipefail
cd "$(dirname "$0")/../.."
rows=${1:-65536}
build=${NUPERA_BENCH_BUILD_DIR:-BUILD-bench}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNUPERA_BUILD_TESTS=OFF -DNUPERA_BUILD_BENCHMARKS=ON >/dev/null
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
lookups=$("$build/tools/bench_convert/bench_lookups" "$database" "$settings" "$work/addresses.txt")
echo "$lookups"
rate=$(echo "$lookups" | sed -n 's/^lookups_per_second=//p')

echo "== nupera-convert, $rows rows, postal-code column (median of 5 runs)"
# Each run converts the same workbook into a fresh file; GNU time gives the
# wall time and the peak resident memory of the whole process.
convert_times=()
convert_peaks=()
for run in 1 2 3 4 5; do
  /usr/bin/time -f '%e %M' -o "$work/time-$run" \
    "$build/bin/nupera-convert" "$book" --sheet 住所録 --address-column B --postal-column C \
    --database "$database" --settings "$settings" --output "$work/converted-$run.xls" --report json \
    >"$work/report-$run.json"
  read -r seconds peak_kb <"$work/time-$run"
  convert_times+=("$seconds")
  convert_peaks+=("$peak_kb")
done
cat "$work/report-1.json"
ours=$(printf '%s\n' "${convert_times[@]}" | sort -g | sed -n 3p)
peak_kb=$(printf '%s\n' "${convert_peaks[@]}" | sort -g | tail -n 1)
printf 'convert_seconds=%.3f (median of 5: %s s)\n' "$ours" "${convert_times[*]}"
printf 'convert_peak_mb=%.1f\n' "$(calc "$peak_kb / 1024")"

echo "== LibreOffice headless, open and save as .xls only"
read -r theirs lo_times <<<"$(bash tools/libreoffice_open_save_seconds.sh "$book" "$work")"
printf 'libreoffice_seconds=%.3f (median of 3: %s s)\n' "$theirs" "$lo_times"

echo "== against the targets"
printf 'convert / libreoffice = %.2f%% (target: at most 5%%)\n' "$(calc "100 * $ours / $theirs")"
printf 'lookups per second = %.0f (target: at least 1000000)\n' "$rate"
