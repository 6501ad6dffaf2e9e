#!/usr/bin/env bash
# Builds a fuzzer with clang into BUILD-fuzz and runs it, in one of two ways:
#
#   tests/fuzz/run_fuzz.sh [SECONDS] [WORKERS] [TARGET]
#       a random run: SECONDS (default 60) on WORKERS processes (default 1),
#       seeded from the corpus of real workbooks and the kept regressions
#   tests/fuzz/run_fuzz.sh --repeatable RUNS TARGET
#       what CI runs: every kept input once, whole, then RUNS inputs mutated
#       from seed 1 in one process, so that the same commit always gets the
#       same verdict
#
# TARGET is xls_reader_fuzzer (the default), xls_edit_fuzzer, xlsx_reader_fuzzer,
# xlsx_edit_fuzzer or address_snapshot_fuzzer (seeded from its own snapshots).
#
# A random run's new inputs collect in BUILD-fuzz/fuzz-corpus-TARGET. A crash,
# leak, timeout or out-of-memory leaves its reproducer in
# BUILD-fuzz/fuzz-artifacts/TARGET-TIME and makes the script fail; keep each one
# as a regression (tools/fuzz.sh does it for its own runs).
set -euo pipefail
cd "$(dirname "$0")/../.."
mode=random
if [ "${1:-}" = --repeatable ]; then
  mode=repeatable
  runs=${2:?--repeatable needs the number of runs}
  target=${3:?--repeatable needs the target}
else
  seconds=${1:-60}
  workers=${2:-1}
  target=${3:-xls_reader_fuzzer}
fi
build=${NUPERA_FUZZ_BUILD_DIR:-BUILD-fuzz}
source tests/fuzz/fuzz_inputs.sh
fuzz_inputs_of "$target"

# tools/fuzz.sh builds every target once before it starts them side by side.
if [ -z "${NUPERA_FUZZ_SKIP_BUILD:-}" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DNUPERA_BUILD_FUZZERS=ON >/dev/null
  cmake --build "$build" --target "$target"
fi
fuzzer="$build/tests/fuzz/$target"

# Each run keeps its findings apart, so an old finding does not fail a new run.
artifacts="$build/fuzz-artifacts/$target-$(date +%Y%m%d-%H%M%S)"
mkdir -p "$artifacts"
echo "artifacts: $artifacts"
log="$artifacts.log"
export LSAN_OPTIONS="suppressions=$PWD/tests/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# Qt seeds its hashes at random in every process; a fixed seed keeps the
# order in which the engine meets a workbook's items the same in every run.
export QT_HASH_SEED=0
# Memory beyond 2 GB is exhausted memory.
limits=(-rss_limit_mb=2048 -artifact_prefix="$artifacts/")

fail()
{
  tail -n 80 "$log" >&2
  echo "$target: $1; findings in $artifacts (full log $log)" >&2
  ls -l "$artifacts" >&2
  exit 1
}

# The count a process printed: in its final stats, or in fork mode only in its progress lines.
executed_units()
{
  local count
  count=$(sed -n 's/^stat::number_of_executed_units: *//p' "$1" | tail -1)
  [ -n "$count" ] || count=$(sed -n 's/^#\([0-9][0-9]*\).*/\1/p' "$1" | tail -1)
  echo "${count:-?}"
}

if [ "$mode" = repeatable ]; then
  # A loaded machine must not turn a slow input into a finding: a hang here is
  # an input that takes over a minute.
  limits+=(-timeout=60)
  # On one core the engine starts no threads of its own, so every input
  # takes the same path in every run, and the run the same course.
  core=$(python3 -c 'import os; cores = sorted(os.sched_getaffinity(0)); print(cores[os.getpid() % len(cores)])')
  pinned=(taskset -c "$core" "$fuzzer")
  # Nor may the course depend on where the memory it gets lies.
  if setarch -R true 2>/dev/null; then
    pinned=(setarch -R "${pinned[@]}")
  else
    echo "$target: addresses stay random here (setarch -R is refused); the run may take another course" >&2
  fi
  status=0
  if [ "${#fuzz_kept_files[@]}" -gt 0 ]; then
    # Given files, the fuzzer runs each once, whole, however large.
    "${pinned[@]}" "${limits[@]}" "${fuzz_kept_files[@]}" >"$log" 2>&1 || status=$?
    [ "$status" -eq 0 ] && ! compgen -G "$artifacts/*" >/dev/null || fail "a kept input fails"
  fi
  fresh=$(mktemp -d)
  trap 'rm -rf "$fresh"' EXIT
  mutated_log="$artifacts.mutated.log"
  "${pinned[@]}" "${limits[@]}" -seed=1 -reload=0 -runs="$runs" -max_len=262144 -print_final_stats=1 \
    "$fresh" "${fuzz_seed_folders[@]}" >"$mutated_log" 2>&1 || status=$?
  cat "$mutated_log" >>"$log"
  [ "$status" -eq 0 ] && ! compgen -G "$artifacts/*" >/dev/null || fail "the run from seed 1 found a fault"
  echo "$target: ${#fuzz_kept_files[@]} kept inputs and $(executed_units "$mutated_log") runs from seed 1, no crash, hang or exhausted memory (log $log)"
  exit 0
fi

work_corpus="$build/fuzz-corpus-$target"
mkdir -p "$work_corpus"
# Worker processes under a supervisor, which goes on after a finding: a long
# run brings every fault it meets. A hang is any input that takes over 10 s.
# The fuzzer's own chatter goes to a log; the summary and any finding come here.
status=0
"$fuzzer" -fork="$workers" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 "${limits[@]}" \
  -max_total_time="$seconds" -timeout=10 -max_len=262144 -print_final_stats=1 \
  "$work_corpus" "${fuzz_seed_folders[@]}" >"$log" 2>&1 || status=$?
findings=$(find "$artifacts" -type f | wc -l)
if [ "$status" -ne 0 ] || [ "$findings" -gt 0 ]; then
  fail "a random run found $findings faults"
fi
echo "$target: $(executed_units "$log") inputs in ${seconds} s, no crash, hang or exhausted memory (log $log)"
