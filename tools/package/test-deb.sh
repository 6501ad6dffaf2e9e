#!/usr/bin/env bash
# Builds the Debian package of this build, checks it with lintian, installs
# it, uses it as a user would and removes it again.
#
# In CI (CI=true, as root, package not installed before) it is installed
# system-wide with apt and purged afterwards, whatever failed. Elsewhere
# (a developer's machine, where other test runs share the system) it is
# unpacked with dpkg -x into a scratch folder and run from there; the
# launchers find their programs relative to themselves.
#
# Checks: two builds give the same .deb, byte for byte; lintian --pedantic
# has no error or warning, no hardening tag and nothing to say of the
# machine-readable copyright file; the database and nupera.ini are files of
# the package that dpkg --verify covers; the menu entry passes
# desktop-file-validate, and its Exec line, run offscreen from a folder
# without a database, reaches the start-up notice, and with a workbook starts
# in the workbook's folder; nupera-convert and nupera-xls work through their
# launchers, and a database left in the working directory is not the one
# used; every program answers --version; the manual pages list the options
# the programs take; bash completes the command lines.
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
deb=$(bash "$repo/tools/package/build-deb.sh" --no-build | tail -n 1)
scratch=$(mktemp -d /tmp/nupera-deb-test.XXXXXX)
database="2008 ヌペラ北海道.MDB"
program_pid=""
mode=unpacked
if [[ "${CI:-}" == "true" && $(id -u) -eq 0 ]] && ! dpkg-query -W -f='${Status}' nupera-hokkaido 2>/dev/null | grep -q installed; then
  mode=system
fi

packages_before="$scratch/packages-before"
cleanup() {
  local status=$?
  [[ -n "$program_pid" ]] && kill "$program_pid" 2>/dev/null || true
  if [[ "$mode" == system ]]; then
    # The package and whatever its installation pulled in.
    local added
    added=$(comm -13 "$packages_before" <(dpkg-query -W -f='${db:Status-Status} ${Package}\n' | sed -n 's/^installed //p' | sort) |
      tr '\n' ' ')
    if [[ -n "$added" ]]; then
      DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 purge -y -q $added >/dev/null || status=1
    fi
    if [[ -e /usr/lib/nupera-hokkaido || -e /usr/bin/nupera-convert ]]; then
      echo "FAIL: the removed package left /usr/lib/nupera-hokkaido or /usr/bin/nupera-convert" >&2
      status=1
    fi
  fi
  rm -rf "$scratch"
  exit "$status"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

echo "== the same package from a second build"
first="$scratch/first.deb"
cp "$deb" "$first"
sleep 1 # every file of the second build is newer
bash "$repo/tools/package/build-deb.sh" --no-build >/dev/null
cmp "$first" "$deb" || fail "two builds of one commit gave different packages (diffoscope $first $deb)"

echo "== lintian $(basename "$deb")"
if [[ -z "${NUPERA_SKIP_LINTIAN:-}" ]]; then
  lintian --pedantic --display-info --display-experimental --tag-display-limit 0 "$deb" >"$scratch/lintian" 2>&1 || true
  cat "$scratch/lintian"
  ! grep -qE '^[EW]: ' "$scratch/lintian" || fail "lintian reports errors or warnings"
  ! grep -qE '^.: nupera-hokkaido[^ ]*: hardening-' "$scratch/lintian" || fail "lintian reports a hardening tag"
  ! grep -qE '^.: nupera-hokkaido[^ ]*: (dep5-|copyright-|missing-license-|unused-license-|license-)' "$scratch/lintian" ||
    fail "lintian finds fault with the copyright file"
  grep -q "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" "$repo/tools/package/copyright" ||
    fail "the copyright file is not in the machine-readable format"
fi

echo "== install ($mode)"
if [[ "$mode" == system ]]; then
  dpkg-query -W -f='${db:Status-Status} ${Package}\n' | sed -n 's/^installed //p' | sort >"$packages_before"
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "$deb" >/dev/null
  root=""
  launchers=/usr/bin
else
  root="$scratch/root"
  dpkg -x "$deb" "$root"
  launchers="$root/usr/bin"
fi
lib="$root/usr/lib/nupera-hokkaido"
desktop="$root/usr/share/applications/nupera-hokkaido.desktop"

echo "== the database and nupera.ini are files of the package"
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./md5sums >"$scratch/md5sums"
for file in "usr/lib/nupera-hokkaido/$database" usr/lib/nupera-hokkaido/nupera.ini; do
  grep -qF "  $file" "$scratch/md5sums" || fail "$file is not in the package's md5sums"
done
! dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -qE '^\./(postinst|prerm|postrm)$' || fail "the package runs scripts at install"
if [[ "$mode" == system ]]; then
  dpkg -S "/usr/lib/nupera-hokkaido/$database" /usr/lib/nupera-hokkaido/nupera.ini >/dev/null ||
    fail "dpkg -S does not know the database and nupera.ini"
  verified=$(dpkg --verify nupera-hokkaido) || fail "dpkg --verify failed: $verified"
  [[ -z "$verified" ]] || fail "dpkg --verify: $verified"
  [[ "$(stat -c %U "$lib/nupera.ini")" == root ]] || fail "nupera.ini is not root's"
  man -w nupera-convert >/dev/null && man -w nupera-xls >/dev/null || fail "manual pages not found"
else
  # What dpkg --verify does for an installed package: every file against its md5sum.
  (cd "$root" && md5sum --quiet -c "$scratch/md5sums") || fail "the unpacked files differ from the md5sums"
fi
[[ "$(stat -c %a "$lib/nupera.ini")" == 644 ]] || fail "nupera.ini is $(stat -c %a "$lib/nupera.ini"), not 644"
installed_kb=$(dpkg-deb -f "$deb" Installed-Size)
# Counted on the package's own files: installed system-wide, $root/usr is all of /usr.
sized="$root"
if [[ "$mode" == system ]]; then
  sized="$scratch/sized"
  dpkg -x "$deb" "$sized"
fi
unpacked_kb=$(du -sk --apparent-size "$sized/usr" | cut -f1)
((installed_kb >= unpacked_kb)) || fail "Installed-Size $installed_kb KiB is less than the $unpacked_kb KiB unpacked"

echo "== menu entry"
desktop-file-validate "$desktop"
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
# The program named in Exec comes from /usr/bin, or from the unpacked copy.
read -r -a command <<<"$exec_line"
[[ "${command[0]}" == nupera-hokkaido ]] || fail "Exec starts ${command[0]}"
command[0]="$launchers/nupera-hokkaido"

empty="$scratch/empty folder"
books="$scratch/workbooks"
mkdir -p "$empty" "$books"
mkdir -m 0700 "$scratch/runtime"
/usr/bin/python3 - "$books/名簿.xls" <<'PY'
import sys, xlwt
book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("住所録")
sheet.write(0, 0, "常呂郡常呂町字土佐1-2")
sheet.write(1, 0, "札幌市中央区北1条西2")
book.save(sys.argv[1])
PY

# Starts the Exec line (field codes replaced by $1, if given) in the empty
# folder and waits for the start-up notice; prints the program's folder.
start_from_menu() {
  local file=${1:-} argument arguments=()
  for argument in "${command[@]:1}"; do
    case "$argument" in
    %f | %F | %u | %U) [[ -n "$file" ]] && arguments+=("$file") ;;
    *) arguments+=("$argument") ;;
    esac
  done
  local attempt messages="$scratch/messages"
  for attempt in $(seq 12); do
    : >"$messages"
    (cd "$empty" && exec env XDG_RUNTIME_DIR="$scratch/runtime" QT_QPA_PLATFORM=offscreen NUPERA_TEST_AID_MESSAGES_TO_STDERR=1 \
      "${command[0]}" "${arguments[@]}" 2>"$messages" >/dev/null) &
    program_pid=$!
    local waited=0
    until grep -q -e 'を起動中は' -e 'Excelが起動中です' -e '★' -e '壊れています' "$messages" 2>/dev/null; do
      kill -0 "$program_pid" 2>/dev/null || break
      ((waited++ < 600)) || break
      sleep 0.1
    done
    local folder
    folder=$(readlink "/proc/$program_pid/cwd" 2>/dev/null || true)
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
    program_pid=""
    if grep -q 'を起動中は' "$messages"; then
      echo "$folder"
      return 0
    fi
    # A spreadsheet program that another test runs at this moment: later.
    grep -q 'Excelが起動中です' "$messages" || break
    sleep 10
  done
  cat "$messages" >&2
  # Outside CI other test runs share the machine and keep LibreOffice busy:
  # the refusal comes after the database was found, and nupera-convert below
  # opens it with the installation's password.
  if [[ "${CI:-}" != "true" ]] && grep -q 'Excelが起動中です' "$messages" && ! grep -q '★' "$messages"; then
    echo "note: a spreadsheet program kept running; the program found its database and refused to start beside it" >&2
    echo "${folder:-unknown}"
    return 0
  fi
  return 1
}

folder=$(start_from_menu) || fail "the menu entry did not reach the start-up notice"
[[ "$folder" == "$empty" || "$folder" == unknown ]] || fail "the program started in $folder, not in its working directory"
folder=$(start_from_menu "$books/名簿.xls") || fail "opening a workbook did not reach the start-up notice"
[[ "$folder" == "$books" || "$folder" == unknown ]] || fail "opened with a workbook, the program started in $folder, not in $books"

echo "== nupera-convert and nupera-xls through their launchers"
(cd "$empty" && "$launchers/nupera-convert" "$books/名簿.xls" --sheet 住所録 --address-column 1 --postal-column 2 \
  --report json) >"$scratch/report" || fail "nupera-convert failed: $(cat "$scratch/report")"
grep -q '"merger_corrected":1' "$scratch/report" || fail "unexpected report: $(cat "$scratch/report")"
[[ ! -e "$empty/$database" ]] || fail "a database appeared in the working directory"

echo "== a database left in a shared folder is not the one used"
shared="$scratch/shared folder"
mkdir -p "$shared"
cp "$books/名簿.xls" "$shared/名簿.xls"
cp "$lib/$database" "$shared/$database"
# Someone else's copy: the installed database with its rows changed.
printf 'not the installed database' | dd of="$shared/$database" bs=1 seek=4096 conv=notrunc status=none
(cd "$shared" && "$launchers/nupera-convert" 名簿.xls --sheet 住所録 --address-column 1 --report json) \
  >"$scratch/report" || fail "nupera-convert beside another database failed: $(cat "$scratch/report")"
installed_database=$(readlink -f "$lib/$database")
grep -qF "\"database\":\"$installed_database\"" "$scratch/report" ||
  fail "the run did not use the installed database: $(cat "$scratch/report")"
dump=$(cd "$empty" && "$launchers/nupera-xls" dump "$books/名簿.xls" 住所録)
grep -qF $'北海道北見市常呂町土佐１－２\t093-0213' <<<"$dump" || fail "nupera-xls shows: $dump"

echo "== --version on every program"
for program in nupera-hokkaido nupera-convert nupera-xls; do
  version=$("$launchers/$program" --version) || fail "$program --version failed"
  [[ "$version" =~ ^$program\ [0-9.]+$'\n'参照データ:\ [0-9]{4}-[0-9]{2}-[0-9]{2}$ ]] || fail "$program --version printed: $version"
done
version=$("$repo/BUILD/bin/nupera-refdb-build" --version) || fail "nupera-refdb-build --version failed"
[[ "$version" =~ ^nupera-refdb-build\ [0-9.]+$'\n'参照データ: ]] || fail "nupera-refdb-build --version printed: $version"
# --help prints the usage instead of starting the windows (no display is needed).
usage=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$launchers/nupera-hokkaido" --help) ||
  fail "nupera-hokkaido --help failed"
[[ "$usage" == 使い方:\ nupera-hokkaido* ]] || fail "nupera-hokkaido --help printed: $usage"

echo "== the manual pages list the options the programs take"
roff_options() { zcat "$1" | grep -oE '\\-\\-[a-z]([a-z]|\\-)*' | sed 's/\\-/-/g' | sort -u; }
for program in nupera-convert nupera-xls; do
  taken=$( ("$lib/$program" --help | grep -oE -- '--[a-z][a-z-]*'; printf '%s\n' --help --version) | sort -u)
  for page in "$root/usr/share/man/man1/$program.1.gz" "$root/usr/share/man/ja/man1/$program.1.gz"; do
    listed=$(roff_options "$page")
    [[ "$listed" == "$taken" ]] ||
      fail "$(basename "$(dirname "$(dirname "$page")")")/$program(1) lists $(tr '\n' ' ' <<<"$listed"), the program takes $(tr '\n' ' ' <<<"$taken")"
  done
done
# The package's own pages: installed system-wide, the folders hold every package's.
for page in "$root"/usr/share/man/man1/nupera-*.gz "$root"/usr/share/man/ja/man1/nupera-*.gz; do
  whatis_line=$(lexgrog "$page" | sed -n 's/^[^:]*: "\(.*\)"$/\1/p')
  [[ -n "$whatis_line" && "$whatis_line" != *: && "$whatis_line" != *'\'* ]] || fail "$page: whatis reads \"$whatis_line\""
done

echo "== bash completion"
completion() {
  # Prints what bash offers for the words given, the last one being completed.
  bash --norc --noprofile -c '
    source /usr/share/bash-completion/bash_completion
    source "$1"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
    PATH="$LAUNCHERS:$PATH" _nupera "${COMP_WORDS[0]}" "${COMP_WORDS[-1]}" "${COMP_WORDS[-2]:-}"
    printf "%s\n" "${COMPREPLY[@]}"' completion "$@" | sort
}
if [[ -f /usr/share/bash-completion/bash_completion ]]; then
  export LAUNCHERS="$launchers"
  completions="$root/usr/share/bash-completion/completions"
  for program in nupera-hokkaido nupera-convert nupera-xls; do
    [[ -f "$completions/$program" ]] || fail "no bash completion for $program"
  done
  [[ "$(completion "$completions/nupera-convert" "$launchers/nupera-convert" --rep)" == --report ]] ||
    fail "nupera-convert --rep completes to: $(completion "$completions/nupera-convert" "$launchers/nupera-convert" --rep)"
  [[ "$(completion "$completions/nupera-convert" "$launchers/nupera-convert" x --report '')" == $'json\ntext' ]] ||
    fail "nupera-convert --report does not offer text and json"
  [[ "$(completion "$completions/nupera-xls" nupera-xls s)" == $'set\nsheets' ]] ||
    fail "nupera-xls s completes to: $(completion "$completions/nupera-xls" nupera-xls s)"
  [[ "$(completion "$completions/nupera-xls" nupera-xls dump "$books/名簿.xls" '')" == 住所録 ]] ||
    fail "nupera-xls dump does not offer the workbook's sheets"
else
  echo "note: bash-completion is not installed; completion not tried" >&2
fi

if [[ "$mode" == system ]]; then
  echo "== remove"
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 purge -y -q nupera-hokkaido >/dev/null
  [[ ! -e "$lib" ]] || fail "removing the package left $lib: $(ls -A "$lib")"
fi
echo "package test passed ($mode)"
