# The inputs a fuzzer starts from (sourced by run_fuzz.sh and tools/fuzz.sh,
# from the repository's top folder).
#
# fuzz_inputs_of TARGET sets
#   fuzz_format          xls, xlsx or snapshot: the extension of its inputs
#   fuzz_regressions     the folder its findings are kept in
#   fuzz_seed_folders    the folders it is seeded from: the real workbooks of
#                        ../shared/corpus (NUPERA_CORPUS_DIR), when there,
#                        and its regressions
#   fuzz_kept_files      every input of those folders, sorted

fuzz_inputs_of()
{
  local folders=()
  case "$1" in
    xlsx_*) fuzz_format=xlsx fuzz_regressions=tests/fuzz/regressions-xlsx ;;
    address_snapshot_*) fuzz_format=snapshot fuzz_regressions=tests/fuzz/seeds-snapshot ;;
    xls_*) fuzz_format=xls fuzz_regressions=tests/fuzz/regressions ;;
    *) echo "unknown fuzzer: $1" >&2; return 1 ;;
  esac
  if [ "$fuzz_format" != snapshot ]; then
    folders+=("${NUPERA_CORPUS_DIR:-$(cd .. && pwd)/shared/corpus/$fuzz_format}")
  fi
  folders+=("$fuzz_regressions")
  fuzz_seed_folders=()
  fuzz_kept_files=()
  local folder
  for folder in "${folders[@]}"; do
    if [ -d "$folder" ] && compgen -G "$folder/*.$fuzz_format" >/dev/null; then
      fuzz_seed_folders+=("$folder")
      mapfile -t -O "${#fuzz_kept_files[@]}" fuzz_kept_files < <(LC_ALL=C ls -d "$folder"/*."$fuzz_format")
    fi
  done
}
