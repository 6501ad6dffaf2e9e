#!/bin/sh
# Gives this installation a password of its own: draws one, re-keys a copy of
# the package's reference database with it and puts both, with the settings
# file that holds the password, beside the programs. The password stays out
# of every command line (ps shows those to every user).
#
# Usage: nupera-installation-key [ROOT]   (ROOT: an unpacked copy; default /)
set -eu
root=${1:-}
lib="$root/usr/lib/nupera-hokkaido"
share="$root/usr/share/nupera-hokkaido"
database="2008 ヌペラ北海道.MDB"

umask 077
work=$(mktemp -d "$lib/.installation-key.XXXXXX")
trap 'rm -rf "$work"' EXIT

chars=$(head -c 600 /dev/urandom | LC_ALL=C tr -dc 'A-Za-z0-9')
password=$(printf '%.8s' "$chars")
if [ ${#password} -ne 8 ]; then
    echo "nupera-installation-key: no password could be drawn" >&2
    exit 1
fi
printf '[database]\npassword=%s\n' "$password" >"$work/nupera.ini"
cp "$share/$database" "$work/$database"
"$lib/nupera-refdb-build" --rekey "$work/$database" --settings "$share/nupera.ini" \
    --new-settings "$work/nupera.ini" >/dev/null

# Every local user runs the program and reads both; only root changes them.
chmod 0644 "$work/$database" "$work/nupera.ini"
mv -f "$work/$database" "$lib/$database"
mv -f "$work/nupera.ini" "$lib/nupera.ini"
