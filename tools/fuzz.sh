#!/usr/bin/env bash
# The long random fuzzing run, to be made before an issue that touches a format
# engine is resolved (CI runs only the repeatable short run of tools/test.sh).
#
#   tools/fuzz.sh [MINUTES] [TARGET…]
#
# Runs each TARGET (default: all five fuzzers, all at once, one process each)
# for MINUTES (default 10), seeded from the real workbooks of ../shared/corpus
# and the kept regressions. Every finding is copied at once into the target's
# regression folder as found-TARGET-KIND-HASH.EXT (an .xlsx fuzzer's input
# that is no ZIP wrapped in the package the fuzzer puts around it), so that the
# repeatable run and the tests replay it from then on: give it a name that
# says what it shows, fix the fault, commit both.
# Prints each target's inputs, time and findings; fails when there was any.
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-10}
shift || true
targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then
  targets=(xls_reader_fuzzer xls_edit_fuzzer xlsx_reader_fuzzer xlsx_edit_fuzzer address_snapshot_fuzzer)
fi
build=${NUPERA_FUZZ_BUILD_DIR:-BUILD-fuzz}
source tests/fuzz/fuzz_inputs.sh

# Built once for all, so that the runs do not race over one build folder.
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DNUPERA_BUILD_FUZZERS=ON >/dev/null
cmake --build "$build" --target "${targets[@]}"

reports=$(mktemp -d)
trap 'rm -rf "$reports"' EXIT
for target in "${targets[@]}"; do
  NUPERA_FUZZ_SKIP_BUILD=1 bash tests/fuzz/run_fuzz.sh $((minutes * 60)) 1 "$target" \
    >"$reports/$target.out" 2>"$reports/$target.err" &
done
wait || true

found=0
for target in "${targets[@]}"; do
  fuzz_inputs_of "$target"
  artifacts=$(sed -n 's/^artifacts: //p' "$reports/$target.out" | tail -1)
  summary=$(grep -v '^artifacts: ' "$reports/$target.out" | tail -1 || true)
  kept=()
  if [ -n "$artifacts" ] && [ -d "$artifacts" ]; then
    for finding in "$artifacts"/*; do
      [ -f "$finding" ] || continue
      kind=$(basename "$finding" | sed 's/-.*//')
      name="found-${target%_fuzzer}-$kind-$(sha1sum "$finding" | cut -c1-12).$fuzz_format"
      python3 tests/fuzz/keep_finding.py "$fuzz_format" "$finding" "$fuzz_regressions/$name"
      kept+=("$fuzz_regressions/$name")
    done
  fi
  if [ "${#kept[@]}" -gt 0 ]; then
    found=1
    echo "$target: ${#kept[@]} findings, kept as: ${kept[*]} (log ${artifacts}.log)"
  elif [ -s "$reports/$target.err" ]; then
    found=1
    echo "$target: failed without a finding:"
    tail -n 20 "$reports/$target.err"
  else
    echo "$summary"
  fi
done
exit "$found"
