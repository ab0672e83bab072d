#!/usr/bin/env bash
# Builds the platform's unit tests (sessions, handler fibers, controls, INI
# files, uploads, HTTP) with AddressSanitizer and UndefinedBehaviorSanitizer in
# a build folder of their own, build-asan (or $SANITIZER_BUILD_DIR), and runs
# them, a shard per core. Any finding fails the run. Only those tests and
# the platform they need are built: the rest of the server and the database
# and browser tests gain little here for their build time.
#   sanitizer-tests.sh [build|run]   only builds, or only runs what is built
#                                    (building what is missing); both without
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
DIR="${SANITIZER_BUILD_DIR:-$ROOT/build-asan}"
step="${1:-all}"

if [ ! -f "$DIR/build.ninja" ]; then
  # Clang builds these units in about half the time and memory of g++.
  compiler=()
  if command -v clang++ >/dev/null; then compiler=(-DCMAKE_CXX_COMPILER=clang++); fi
  # -O1: the sanitizers' usual level, and quicker to build than -O2.
  cmake -S "$ROOT" -B "$DIR" -G Ninja "${compiler[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DORVENTAPLISTO_SANITIZE=ON \
    -DORVENTAPLISTO_BENCH=OFF >/dev/null
fi
# An instrumented compiler at its peak takes about 1 GB.
ninja -C "$DIR" -j "${SANITIZER_BUILD_JOBS:-${BUILD_JOBS:-$("$ROOT/scripts/machine-jobs.sh" 1000)}}" \
  platform_unit_tests
[ "$step" = build ] && exit 0

shards="${TEST_JOBS:-$("$ROOT/scripts/machine-jobs.sh" 500)}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
logs="$DIR/sanitizer-logs"
mkdir -p "$logs"
pids=()
for ((shard = 0; shard < shards; shard++)); do
  GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$shard \
    timeout 1200 "$DIR/tests/platform_unit_tests" --gtest_brief=1 >"$logs/shard-$shard.log" 2>&1 &
  pids+=($!)
done
status=0
for ((shard = 0; shard < shards; shard++)); do
  if ! wait "${pids[$shard]}"; then
    status=1
    echo "sanitizer tests: shard $shard failed:"
    tail -n 80 "$logs/shard-$shard.log"
  fi
done
[ $status -eq 0 ] && echo "sanitizer tests: passed ($shards shards)"
exit $status
