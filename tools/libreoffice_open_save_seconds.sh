#!/usr/bin/env bash
# Times LibreOffice headless merely opening a workbook and saving it as .xls:
# a first conversion creates its profile, the median of the next three counts.
# Prints the median, then the three times, on one line.
#
#   tools/libreoffice_open_save_seconds.sh BOOK WORK_FOLDER
set -euo pipefail
book=$1
work=$2
name=$(basename "$book")

convert() {
  soffice --headless "-env:UserInstallation=file://$work/lo-profile" --convert-to xls --outdir "$1" \
    "$book" >/dev/null 2>&1
}
convert "$work/lo-warm"
times=()
for run in 1 2 3; do
  start=$(date +%s.%N)
  convert "$work/lo-out-$run"
  end=$(date +%s.%N)
  [ -s "$work/lo-out-$run/$name" ] || { echo "LibreOffice wrote no file" >&2; exit 1; }
  times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')")
done
median=$(printf '%s\n' "${times[@]}" | sort -g | sed -n 2p)
echo "$median ${times[*]}"
