#!/usr/bin/env bash
# Builds the Debian package nupera-hokkaido_VERSION_ARCH.deb into BUILD/ from
# the programs and files of this build.
#
# Layout of the package, every file an ordinary file of the package (dpkg -S,
# dpkg --verify and Installed-Size see them all; nothing is made at install):
#   /usr/lib/nupera-hokkaido/      the programs, the reference database and
#                                  nupera.ini with its password
#   /usr/bin/                      launchers that keep the working directory
#   menu entry, icons, manual pages (English and Japanese), bash completion,
#   copyright, changelog
#
# The same commit gives the same .deb, byte for byte: times come from
# SOURCE_DATE_EPOCH (by default the commit's time), and the database's
# password is an input of the build, tools/package/nupera.ini (another one
# with NUPERA_PACKAGE_SETTINGS=FILE). The password is no secret: nupera.ini is
# readable by every user, as the programs need it; it only has to be the same
# in every build.
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
here="$repo/tools/package"
cd "$repo"
if [[ "${1:-}" != "--no-build" ]]; then
  bash tools/build.sh
fi

bin="$repo/BUILD/bin"
database="2008 ヌペラ北海道.MDB"
version=$(sed -nE 's/^project\(nupera-hokkaido VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
arch=$(dpkg --print-architecture)
maintainer="nupera-hokkaido maintainers <maintainers@users.noreply.c-seed-8667359d.example>"
deb="$repo/BUILD/nupera-hokkaido_${version}_${arch}.deb"
package_settings="${NUPERA_PACKAGE_SETTINGS:-$here/nupera.ini}"
export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(git -C "$repo" log -1 --format=%ct 2>/dev/null || echo 0)}"
export TZ=UTC LC_ALL=C.UTF-8

work="$repo/BUILD/package"
rm -rf "$work"
root="$work/root"
umask 022
lib="$root/usr/lib/nupera-hokkaido"
mkdir -p "$root/DEBIAN" "$root/usr/bin" "$lib" "$root/usr/share/applications" "$root/usr/share/doc/nupera-hokkaido" \
  "$root/usr/share/man/man1" "$root/usr/share/man/ja/man1" "$root/usr/share/bash-completion/completions"

# The programs, stripped as Debian's helpers strip them. The database builder
# stays out: the package's database is made here, never at install.
for program in nupera-hokkaido nupera-convert nupera-xls; do
  install -m 0755 "$bin/$program" "$lib/$program"
  strip --remove-section=.comment --remove-section=.note "$lib/$program"
done

# The database with the package's password. SQLCipher draws a new salt and new
# page vectors whenever it writes, so the re-keyed copy is made once for this
# build's database and password and kept beside the build, and every package
# of this build carries the same bytes.
bash "$here/package-database.sh" "$bin" "$package_settings" "$repo/BUILD/package-database"
install -m 0644 "$repo/BUILD/package-database/$database" "$lib/$database"
install -m 0644 "$package_settings" "$lib/nupera.ini"

# Launchers.
install -m 0755 "$here/nupera-hokkaido-launcher.sh" "$root/usr/bin/nupera-hokkaido"
for program in nupera-convert nupera-xls; do
  sed "s/@PROGRAM@/$program/g" "$here/launcher.sh.in" >"$root/usr/bin/$program"
  chmod 0755 "$root/usr/bin/$program"
done

# Menu entry and icons.
desktop-file-validate "$here/nupera-hokkaido.desktop"
install -m 0644 "$here/nupera-hokkaido.desktop" "$root/usr/share/applications/nupera-hokkaido.desktop"
icons="$root/usr/share/icons/hicolor"
install -D -m 0644 "$here/nupera-hokkaido.svg" "$icons/scalable/apps/nupera-hokkaido.svg"
for size in 16 32 48 64 128 256; do
  mkdir -p "$icons/${size}x${size}/apps"
  rsvg-convert -w "$size" -h "$size" "$here/nupera-hokkaido.svg" -o "$icons/${size}x${size}/apps/nupera-hokkaido.png"
  chmod 0644 "$icons/${size}x${size}/apps/nupera-hokkaido.png"
done

# Bash completion for the three command lines.
for program in nupera-hokkaido nupera-convert nupera-xls; do
  install -m 0644 "$here/nupera.bash-completion" "$root/usr/share/bash-completion/completions/$program"
done

# Manual pages. The Japanese pages take their options lists from the
# programs' own option tables (a line .\" options: PROGRAM stands for one).
# Japanese lines may break after 、。）」 (groff finds no spaces there), but
# not the NAME line, which whatis reads as it stands.
for page in "$here"/man/*.1; do
  gzip -9n <"$page" >"$root/usr/share/man/man1/$(basename "$page").gz"
done
options="$repo/BUILD/tools/man_options/nupera-man-options"
for page in "$here"/man/ja/*.1; do
  awk -v options="$options" '/^\.\\" options: / { fflush(); if (system(options " " $3) != 0) exit 1; next } { print }' "$page" |
    sed -E -e '1a .ad l' -e '/^\.SH 名前/{n;b}' -e '/^\./! s/([、。）」])/\1\\:/g' |
    gzip -9n >"$root/usr/share/man/ja/man1/$(basename "$page").gz"
done

# Documents.
doc="$root/usr/share/doc/nupera-hokkaido"
install -m 0644 "$here/copyright" "$doc/copyright"
changed=$(date -R -d "@$SOURCE_DATE_EPOCH")
printf 'nupera-hokkaido (%s) unstable; urgency=medium\n\n  * Built from commit %s.\n\n -- %s  %s\n' \
  "$version" "$(git -C "$repo" rev-parse --short HEAD 2>/dev/null || echo unknown)" "$maintainer" "$changed" |
  gzip -9n >"$doc/changelog.gz"

# Dependencies from the linked shared libraries, control.
shlibs="$work/shlibs"
mkdir -p "$shlibs/debian"
printf 'Source: nupera-hokkaido\n\nPackage: nupera-hokkaido\nArchitecture: any\n' >"$shlibs/debian/control"
depends=$(cd "$shlibs" && dpkg-shlibdeps -O -e"$lib/nupera-hokkaido" -e"$lib/nupera-convert" \
  -e"$lib/nupera-xls" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
size=$(du -sk --apparent-size --exclude=DEBIAN "$root" | cut -f1)
sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@MAINTAINER@/$maintainer/" -e "s/@SIZE@/$size/" \
  -e "s/@DEPENDS@/$depends/" "$here/control.in" >"$root/DEBIAN/control"
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

# Every file and folder dated alike; dpkg-deb sorts the entries and takes
# SOURCE_DATE_EPOCH for its own headers.
find "$root" -exec touch --no-dereference --date="@$SOURCE_DATE_EPOCH" {} +
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "$deb"
