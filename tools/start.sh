#!/usr/bin/env bash
# Set-up, build, and start the program from BUILD/bin/, where its reference
# database and settings file lie (it looks for the database in the working
# directory).
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "デスクトップのセッション（DISPLAY または WAYLAND_DISPLAY）の中で起動してください。" >&2
  echo "The program needs a desktop session: neither DISPLAY nor WAYLAND_DISPLAY is set." >&2
  exit 1
fi
bash tools/build.sh
cd BUILD/bin
exec ./nupera-hokkaido
