#!/usr/bin/env bash
# Builds the desktop program's benchmark, makes the converter benchmark's
# 65,536-row workbook of Hokkaido addresses, and times the sheet load into
# the preview and the whole run in the window (offscreen, median of three,
# each on a fresh copy), beside nupera-convert on the same workbook and
# LibreOffice's mere open and save of it.
#
#   tools/bench_window_run/run.sh [ROWS]
set -euo pipefail
cd "$(dirname "$0")/../.."
rows=${1:-65536}
build=${NUPERA_BENCH_BUILD_DIR:-BUILD-bench}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNUPERA_BUILD_TESTS=OFF -DNUPERA_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" --target bench_window_run nupera-convert nupera_reference_database >/dev/null

calc() { /usr/bin/python3 -c "print($1)"; }
median() { printf '%s\n' "$@" | sort -g | sed -n 2p; }

work=$(mktemp -d /tmp/bench-window-XXXXXX)
trap 'rm -rf "$work"' EXIT
book="$work/addresses.xls"
/usr/bin/python3 tools/bench_convert/make_workbook.py data/hokkaido_ken_all.csv data/mergers.csv \
  "$book" "$work/addresses.txt" "$rows"
database="$build/bin/2008 ヌペラ北海道.MDB"
settings="$build/bin/nupera.ini"

echo "== the desktop program, $rows rows, postal-code column (median of 3, offscreen)"
loads=(); runs=(); peaks=(); converts=()
for run in 1 2 3; do
  cp "$book" "$work/window-$run.xls"
  /usr/bin/time -f '%M' -o "$work/peak-$run" env QT_QPA_PLATFORM=offscreen \
    "$build/tools/bench_window_run/bench_window_run" "$work/window-$run.xls" 住所録 "$database" "$settings" \
    >"$work/window-$run.txt" 2>"$work/messages-$run.txt"
  loads+=("$(sed -n 's/^load_seconds=//p' "$work/window-$run.txt")")
  runs+=("$(sed -n 's/^run_seconds=//p' "$work/window-$run.txt")")
  peaks+=("$(cat "$work/peak-$run")")
  /usr/bin/time -f '%e' -o "$work/convert-$run" \
    "$build/bin/nupera-convert" "$book" --sheet 住所録 --address-column B --postal-column C \
    --database "$database" --settings "$settings" --output "$work/converted-$run.xls" >/dev/null
  converts+=("$(cat "$work/convert-$run")")
done
tail -n 12 "$work/messages-1.txt"
load=$(median "${loads[@]}"); window_run=$(median "${runs[@]}"); convert=$(median "${converts[@]}")
peak_kb=$(printf '%s\n' "${peaks[@]}" | sort -g | tail -n 1)
printf 'sheet_load_seconds=%.3f (%s)\n' "$load" "${loads[*]}"
printf 'window_run_seconds=%.3f (%s)\n' "$window_run" "${runs[*]}"
printf 'window_peak_mb=%.1f\n' "$(calc "$peak_kb / 1024")"
printf 'nupera_convert_seconds=%.3f (%s)\n' "$convert" "${converts[*]}"
if cmp -s "$work/window-1.xls" "$work/converted-1.xls"; then
  echo "the window's workbook and nupera-convert's are byte-identical"
else
  echo "the window's workbook and nupera-convert's differ"
fi

echo "== LibreOffice headless, open and save as .xls only"
read -r theirs lo_times <<<"$(bash tools/libreoffice_open_save_seconds.sh "$book" "$work")"
printf 'libreoffice_seconds=%.3f (median of 3: %s s)\n' "$theirs" "$lo_times"
printf '(sheet load + window run) / libreoffice = %.2f%%\n' "$(calc "100 * ($load + $window_run) / $theirs")"
