#!/usr/bin/env bash
# Shows that a faster converter writes the same bytes: builds nupera-convert
# as it stood at REVISION (by default the commit before the speed-ups) from
# git, converts the benchmark workbooks (65,536 address rows, bench_xls's
# workbook, the large workbook of mixed cells) with it and with the current
# build against the same database and options, and compares the saved
# workbooks byte for byte.
#
#   tools/bench_convert/same_output.sh [REVISION]
set -euo pipefail
cd "$(dirname "$0")/../.."
revision=${1:-4a917b5}
build=${NUPERA_BENCH_BUILD_DIR:-BUILD-bench}
baseline_build="BUILD-baseline-$(git rev-parse --short "$revision")"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNUPERA_BUILD_TESTS=OFF -DNUPERA_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" --target nupera-convert nupera_reference_database >/dev/null
if [ ! -x "$baseline_build/bin/nupera-convert" ]; then
  sources="$baseline_build/source"
  rm -rf "$sources" && mkdir -p "$sources"
  git archive "$revision" | tar -x -C "$sources"
  cmake -S "$sources" -B "$baseline_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNUPERA_BUILD_TESTS=OFF >/dev/null
  cmake --build "$baseline_build" --target nupera-convert >/dev/null
fi

work=$(mktemp -d /tmp/same-output-XXXXXX)
trap 'rm -rf "$work"' EXIT
sources=(data/hokkaido_ken_all.csv data/mergers.csv)
/usr/bin/python3 tools/bench_convert/make_workbook.py "${sources[@]}" "$work/addresses.xls" "$work/addresses.txt"
/usr/bin/python3 tools/bench_xls/make_addresses.py "$work/bench-xls.xls"
large="$build/bench-large-workbook.xls"
if [ ! -s "$large" ] || [ tools/bench_convert/make_large_workbook.py -nt "$large" ]; then
  /usr/bin/python3 tools/bench_convert/make_large_workbook.py "${sources[@]}" "$large.part"
  mv "$large.part" "$large"
fi
database="$build/bin/2008 ヌペラ北海道.MDB"
settings="$build/bin/nupera.ini"
# A program from before the database's pages grew reads pages of 1 KiB keyed
# in the engine's rounds only: the baseline gets the same database copied
# into that form. The
# password goes to sqlcipher on its input, never on a command line.
baseline_database="$work/baseline.MDB"
: >"$baseline_database"
password=$(sed -n 's/^password=//p' "$settings")
sqlcipher "$database" >/dev/null <<EOF
PRAGMA key = '$password';
PRAGMA kdf_iter = 1000;
PRAGMA cipher_page_size = 65536;
ATTACH DATABASE '$baseline_database' AS baseline KEY '$password';
PRAGMA baseline.cipher_page_size = 1024;
SELECT sqlcipher_export('baseline');
DETACH DATABASE baseline;
EOF

failed=0
for book in "$work/addresses.xls" "$work/bench-xls.xls" "$large"; do
  for options in "--address-column B --postal-column C" "--address-column B --output-column E --no-hyphen --postal-column D" \
    "--address-column B --no-prefecture"; do
    for side in baseline current; do
      program="$build/bin/nupera-convert" side_database="$database"
      [ "$side" = baseline ] && program="$baseline_build/bin/nupera-convert" side_database="$baseline_database"
      # shellcheck disable=SC2086
      "$program" "$book" --sheet 住所録 $options --database "$side_database" --settings "$settings" \
        --output "$work/$side.xls" >/dev/null
    done
    if cmp -s "$work/baseline.xls" "$work/current.xls"; then
      echo "same bytes      $(basename "$book")  $options  ($(sha256sum <"$work/current.xls" | cut -c1-16))"
    else
      echo "DIFFERENT BYTES $(basename "$book")  $options"
      failed=1
    fi
  done
done
exit $failed
