#!/usr/bin/env bash
# Installs what is missing, then configures and builds into BUILD/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup-debian.sh
cmake -S . -B BUILD -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build BUILD
