#!/usr/bin/env bash
# Builds the workbook reader fuzzer with clang into BUILD-fuzz and runs it,
# seeded from the corpus of real workbooks.
#
#   tests/fuzz/run_fuzz.sh [SECONDS] [WORKERS]     (default 60 s, 1 worker)
#
# New inputs collect in BUILD-fuzz/fuzz-corpus; a crash, leak, timeout or
# out-of-memory leaves its reproducer in BUILD-fuzz/fuzz-artifacts/<run> and makes the
# script fail. Save reproducers under tests/fuzz/regressions/ as NAME.xls.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
workers=${2:-1}
build=${NUPERA_FUZZ_BUILD_DIR:-BUILD-fuzz}
corpus=${NUPERA_CORPUS_DIR:-$(cd .. && pwd)/shared/corpus/xls}

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DNUPERA_BUILD_FUZZERS=ON >/dev/null
if ! cmake --build "$build" --target help | grep -q '^xls_reader_fuzzer:'; then
  echo "workbook reader fuzzer: no workbook engine in this tree yet, nothing to fuzz"
  exit 0
fi
cmake --build "$build" --target xls_reader_fuzzer
fuzzer="$build/bin/xls_reader_fuzzer"

# Each run keeps its findings apart, so an old finding does not fail a new run.
artifacts="$build/fuzz-artifacts/$(date +%Y%m%d-%H%M%S)"
mkdir -p "$build/fuzz-corpus" "$artifacts"
seeds=()
if [ -d "$corpus" ]; then
  seeds+=("$corpus")
fi
if compgen -G "tests/fuzz/regressions/*.xls" >/dev/null; then
  seeds+=(tests/fuzz/regressions)
fi

parallel=()
if [ "$workers" -gt 1 ]; then
  parallel=(-fork="$workers" -ignore_crashes=1)
fi
# A hang is any input that takes over 10 s; memory beyond 2 GB is exhausted memory.
status=0
"$fuzzer" "${parallel[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=262144 \
  -print_final_stats=1 -artifact_prefix="$artifacts/" \
  "$build/fuzz-corpus" "${seeds[@]}" || status=$?
if compgen -G "$artifacts/*" >/dev/null; then
  echo "fuzzer findings in $artifacts:" >&2
  ls -l "$artifacts" >&2
  exit 1
fi
exit "$status"
