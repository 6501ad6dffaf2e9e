#!/usr/bin/env bash
# Set-up, build, and start the program from BUILD/bin/, where its reference
# database and settings file lie.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/build.sh
cd BUILD/bin
exec ./nupera-convert --help
