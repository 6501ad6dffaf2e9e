#!/usr/bin/env bash
# Installs, through apt-get, the Debian 12 packages the build and the test suite need.
# Only missing packages are installed; runs as root or through sudo.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ninja-build
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite
  libgsf-1-dev libsqlcipher-dev sqlcipher
  libzip-dev libexpat1-dev libdeflate-dev
  libgtest-dev googletest
  python3 python3-xlrd python3-xlwt python3-openpyxl
  libreoffice-calc-nogui
  unicode-data
  acl attr
  clang libclang-rt-14-dev
  xvfb xauth openbox xdotool x11-utils wmctrl
  fonts-ipafont-gothic
  dpkg-dev fakeroot lintian desktop-file-utils librsvg2-bin bash-completion
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
