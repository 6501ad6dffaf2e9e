#!/usr/bin/env bash
# Makes the package's reference database: this build's database, re-keyed from
# this build's password to the one of the package's nupera.ini. SQLCipher
# writes a new salt and new page vectors whenever it writes, so the copy is
# made once for a given database and password and kept in OUT: every package
# built from this build then carries the same bytes.
#
# Usage: package-database.sh BIN_DIR PACKAGE_SETTINGS OUT_DIR
set -euo pipefail
bin=$1 settings=$2 out=$3
database="2008 ヌペラ北海道.MDB"
made_from=$( (sha256sum <"$bin/$database" && sha256sum <"$settings") | sha256sum | cut -d' ' -f1)
if [[ -f "$out/$database" && "$(cat "$out/made-from" 2>/dev/null)" == "$made_from" ]]; then
  exit 0
fi
rm -rf "$out"
mkdir -p "$out"
cp "$bin/$database" "$out/$database.new"
"$bin/nupera-refdb-build" --rekey "$out/$database.new" --settings "$bin/nupera.ini" --new-settings "$settings" >/dev/null
mv "$out/$database.new" "$out/$database"
echo "$made_from" >"$out/made-from"
