#!/usr/bin/env bash
# Builds a fuzzer with clang into BUILD-fuzz and runs it, seeded from the corpus
# of real workbooks (the address snapshot fuzzer: from its own seeds).
#
#   tests/fuzz/run_fuzz.sh [SECONDS] [WORKERS] [TARGET]
#       (default 60 s, 1 worker, xls_reader_fuzzer; the others are xls_edit_fuzzer,
#        xlsx_reader_fuzzer, xlsx_edit_fuzzer and address_snapshot_fuzzer)
#
# New inputs collect in BUILD-fuzz/fuzz-corpus-TARGET; a crash, leak, timeout or
# out-of-memory leaves its reproducer in BUILD-fuzz/fuzz-artifacts/TARGET-TIME and makes the
# script fail. Save reproducers under tests/fuzz/regressions/ as NAME.xls
# (tests/fuzz/regressions-xlsx/ as NAME.xlsx for the .xlsx fuzzers; the address
# snapshot fuzzer's findings go into the table of tests/refdb/address_snapshot_test.cpp).
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
workers=${2:-1}
target=${3:-xls_reader_fuzzer}
build=${NUPERA_FUZZ_BUILD_DIR:-BUILD-fuzz}
# The .xlsx fuzzers start from the .xlsx corpus and their own regressions; the
# address snapshot fuzzer from snapshots written by snapshot_seed_writer.
case "$target" in
  xlsx_*) format=xlsx regressions=tests/fuzz/regressions-xlsx ;;
  address_snapshot_*) format=snapshot regressions=tests/fuzz/seeds-snapshot ;;
  *) format=xls regressions=tests/fuzz/regressions ;;
esac
if [ "$format" = snapshot ]; then
  corpus=
else
  corpus=${NUPERA_CORPUS_DIR:-$(cd .. && pwd)/shared/corpus/$format}
fi

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DNUPERA_BUILD_FUZZERS=ON >/dev/null
cmake --build "$build" --target "$target"
fuzzer="$build/tests/fuzz/$target"

# Each run keeps its findings apart, so an old finding does not fail a new run.
artifacts="$build/fuzz-artifacts/$target-$(date +%Y%m%d-%H%M%S)"
work_corpus="$build/fuzz-corpus-$target"
mkdir -p "$work_corpus" "$artifacts"
seeds=()
if [ -n "$corpus" ] && [ -d "$corpus" ]; then
  seeds+=("$corpus")
fi
if compgen -G "$regressions/*.$format" >/dev/null; then
  seeds+=("$regressions")
fi

parallel=()
if [ "$workers" -gt 1 ]; then
  parallel=(-fork="$workers" -ignore_crashes=1)
fi
# A hang is any input that takes over 10 s; memory beyond 2 GB is exhausted memory.
# The fuzzer's own chatter goes to a log; the summary and any finding come here.
log="$artifacts.log"
status=0
LSAN_OPTIONS="suppressions=$PWD/tests/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}" "$fuzzer" "${parallel[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=262144 \
  -print_final_stats=1 -artifact_prefix="$artifacts/" \
  "$work_corpus" "${seeds[@]}" >"$log" 2>&1 || status=$?
# A single process prints its count in the final stats, fork mode only in its progress lines.
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
[ -n "$runs" ] || runs=$(sed -n 's/^#\([0-9][0-9]*\).*/\1/p' "$log" | tail -1)
if [ "$status" -ne 0 ] || compgen -G "$artifacts/*" >/dev/null; then
  tail -n 80 "$log" >&2
  echo "$target: findings in $artifacts (full log $log)" >&2
  ls -l "$artifacts" >&2
  exit 1
fi
echo "$target: ${runs:-?} inputs in ${seconds} s, no crash, hang or exhausted memory (log $log)"
