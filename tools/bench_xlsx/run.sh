#!/usr/bin/env bash
# Builds nupera-convert and the reference database, makes the address
# workbooks as .xlsx, and times nupera-convert on each as whole processes
# interleaved with LibreOffice's open and save of the same .xlsx, printing
# every target beside its figure. The workbooks:
#
#   65536           65,536 rows written by openpyxl (inline strings)
#   million-inline  1,000,000 rows written by openpyxl (inline strings)
#   million-shared  the same rows as LibreOffice saves them (shared strings)
#
#   tools/bench_xlsx/run.sh [WORKBOOK...]     (all three when none is named)
#
# The two 1,000,000-row workbooks take minutes to make (LibreOffice's save
# alone about three): they are made once and kept in
# $NUPERA_BENCH_BUILD_DIR/bench-xlsx-workbooks, made again only when the
# script that writes them changes.
#
# NUPERA_BENCH_PAIRS sets the pairs A B A B on the 65,536-row workbook (at
# least and by default 5); NUPERA_BENCH_MILLION_PAIRS those on each
# 1,000,000-row workbook (by default 3: one LibreOffice run of the
# shared-strings workbook takes about three minutes). NUPERA_BENCH_CPUS=0-3
# runs every process, ours and LibreOffice's, under taskset -c 0-3.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${NUPERA_BENCH_BUILD_DIR:-BUILD-bench}
workbooks=("$@")
[ ${#workbooks[@]} -gt 0 ] || workbooks=(65536 million-inline million-shared)
for name in "${workbooks[@]}"; do
  case $name in
    65536 | million-inline | million-shared) ;;
    *) echo "unknown workbook: $name (65536, million-inline or million-shared)" >&2; exit 2 ;;
  esac
done

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNUPERA_BUILD_TESTS=OFF -DNUPERA_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" --target nupera-convert nupera_reference_database >/dev/null

work=$(mktemp -d /tmp/bench-xlsx-XXXXXX)
trap 'rm -rf "$work"' EXIT
sources=(data/hokkaido_ken_all.csv data/mergers.csv)
kept="$build/bench-xlsx-workbooks"
mkdir -p "$kept"

# Writes the openpyxl workbook of ROWS rows into PATH unless it is there and
# newer than the scripts that write it.
openpyxl_workbook() {
  local path=$1 rows=$2
  if [ -s "$path" ] && [ "$path" -nt tools/bench_xlsx/make_workbook.py ] &&
    [ "$path" -nt tools/bench_convert/make_workbook.py ]; then
    return
  fi
  echo "making $(basename "$path") with openpyxl (once)"
  /usr/bin/python3 tools/bench_xlsx/make_workbook.py "${sources[@]}" "$path.part.xlsx" "$rows"
  mv "$path.part.xlsx" "$path"
}

# LibreOffice's save of the openpyxl workbook SOURCE, into PATH.
libreoffice_workbook() {
  local source=$1 path=$2
  if [ -s "$path" ] && [ "$path" -nt "$source" ]; then
    return
  fi
  echo "making $(basename "$path"): LibreOffice saves $(basename "$source") (about three minutes, once)"
  local out="$work/lo-save"
  mkdir -p "$out"
  soffice --headless "-env:UserInstallation=file://$work/lo-save-profile" --convert-to "xlsx:Calc MS Excel 2007 XML" \
    --outdir "$out" "$source" >/dev/null
  mv "$out/$(basename "$source")" "$path"
}

# LibreOffice's first, uncounted run of each workbook (its profile made) is on the small one.
openpyxl_workbook "$kept/addresses-65536-openpyxl.xlsx" 65536
books=("warm-up=$kept/addresses-65536-openpyxl.xlsx")
for name in "${workbooks[@]}"; do
  case $name in
    65536)
      books+=("65536=$kept/addresses-65536-openpyxl.xlsx") ;;
    million-inline)
      openpyxl_workbook "$kept/addresses-1000000-openpyxl.xlsx" 1000000
      books+=("million-inline=$kept/addresses-1000000-openpyxl.xlsx") ;;
    million-shared)
      openpyxl_workbook "$kept/addresses-1000000-openpyxl.xlsx" 1000000
      libreoffice_workbook "$kept/addresses-1000000-openpyxl.xlsx" "$kept/addresses-1000000-libreoffice.xlsx"
      books+=("million-shared=$kept/addresses-1000000-libreoffice.xlsx") ;;
  esac
done
/usr/bin/python3 tools/bench_xlsx/compare.py "$build" "$work" "${books[@]}"
