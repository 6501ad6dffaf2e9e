#!/bin/sh
# Starts the desktop program from the package's own folder (found from where
# this script lies) in the caller's working directory, where its file chooser
# opens. A file manager hands over the workbook: the program then starts in
# the workbook's folder. Anything else (--help, --version) goes to the program.
here=$(dirname "$(readlink -f "$0")")
if [ $# -ge 1 ] && [ -f "$1" ]; then
    cd "$(dirname -- "$1")" || exit 1
    exec "$here/../lib/nupera-hokkaido/nupera-hokkaido"
fi
exec "$here/../lib/nupera-hokkaido/nupera-hokkaido" "$@"
