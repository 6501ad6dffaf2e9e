#!/usr/bin/env bash
# Builds the Debian package nupera-hokkaido_VERSION_ARCH.deb into BUILD/ from
# the programs, reference database and files of this build.
#
# Layout of the package:
#   /usr/lib/nupera-hokkaido/      the programs; at install the installation's
#                                  own database and nupera.ini are made here
#   /usr/share/nupera-hokkaido/    the database as shipped, with the package's
#                                  password (a public one: the installation
#                                  re-keys its copy)
#   /usr/bin/                      launchers that keep the working directory
#   menu entry, icons, manual pages (English and Japanese), copyright, changelog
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

work="$repo/BUILD/package"
rm -rf "$work"
root="$work/root"
umask 022
mkdir -p "$root/DEBIAN" "$root/usr/bin" "$root/usr/lib/nupera-hokkaido" "$root/usr/share/nupera-hokkaido" \
  "$root/usr/share/applications" "$root/usr/share/doc/nupera-hokkaido" \
  "$root/usr/share/man/man1" "$root/usr/share/man/ja/man1"

# The programs, stripped as Debian's helpers strip them.
lib="$root/usr/lib/nupera-hokkaido"
for program in nupera-hokkaido nupera-convert nupera-xls nupera-refdb-build; do
  install -m 0755 "$bin/$program" "$lib/$program"
  strip --remove-section=.comment --remove-section=.note "$lib/$program"
done
install -m 0755 "$here/installation-key.sh" "$lib/nupera-installation-key"

# The shipped database gets a password of the package's own, so that this
# build's password (BUILD/bin/nupera.ini) does not travel with the package.
share="$root/usr/share/nupera-hokkaido"
chars=$(head -c 600 /dev/urandom | LC_ALL=C tr -dc 'A-Za-z0-9')
printf '[database]\npassword=%.8s\n' "$chars" >"$share/nupera.ini"
install -m 0644 "$bin/$database" "$share/$database"
"$bin/nupera-refdb-build" --rekey "$share/$database" --settings "$bin/nupera.ini" \
  --new-settings "$share/nupera.ini" >/dev/null
chmod 0644 "$share/nupera.ini" "$share/$database"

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

# Manual pages. Japanese lines may break after 、。）」 (groff finds no spaces there).
for page in "$here"/man/*.1; do
  gzip -9n <"$page" >"$root/usr/share/man/man1/$(basename "$page").gz"
done
for page in "$here"/man/ja/*.1; do
  LC_ALL=C.UTF-8 sed -E -e '1a .ad l' -e '/^\./! s/([、。）」])/\1\\:/g' "$page" |
    gzip -9n >"$root/usr/share/man/ja/man1/$(basename "$page").gz"
done

# Documents.
doc="$root/usr/share/doc/nupera-hokkaido"
install -m 0644 "$here/copyright" "$doc/copyright"
changed=$(git -C "$repo" log -1 --format=%cD 2>/dev/null || date -R)
printf 'nupera-hokkaido (%s) unstable; urgency=medium\n\n  * Built from commit %s.\n\n -- %s  %s\n' \
  "$version" "$(git -C "$repo" rev-parse --short HEAD 2>/dev/null || echo unknown)" "$maintainer" "$changed" |
  gzip -9n >"$doc/changelog.gz"

# Maintainer scripts, dependencies from the linked shared libraries, control.
install -m 0755 "$here/postinst" "$root/DEBIAN/postinst"
install -m 0755 "$here/prerm" "$root/DEBIAN/prerm"
shlibs="$work/shlibs"
mkdir -p "$shlibs/debian"
printf 'Source: nupera-hokkaido\n\nPackage: nupera-hokkaido\nArchitecture: any\n' >"$shlibs/debian/control"
depends=$(cd "$shlibs" && dpkg-shlibdeps -O -e"$lib/nupera-hokkaido" -e"$lib/nupera-convert" \
  -e"$lib/nupera-xls" -e"$lib/nupera-refdb-build" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
size=$(du -sk --exclude=DEBIAN "$root" | cut -f1)
sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@MAINTAINER@/$maintainer/" -e "s/@SIZE@/$size/" \
  -e "s/@DEPENDS@/$depends/" "$here/control.in" >"$root/DEBIAN/control"
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "$deb"
