#!/usr/bin/env bash
# Builds the platform's unit tests (sessions, handler fibers, controls, INI
# files, uploads, HTTP) with AddressSanitizer and UndefinedBehaviorSanitizer in
# a build folder of their own, build-asan (or $SANITIZER_BUILD_DIR), and runs
# them, a shard per core. Any finding fails the run. Only those tests and
# the platform they need are built: the rest of the server and the database
# and browser tests gain little here for their build time.
#   sanitizer-tests.sh [build|run]   only builds, or only runs what is built
#                                    (building what is missing); both without
# A sanitizer's report fails the run, and so does a shard that did not end.
# A test that fails is run again alone, as scripts/test.sh does with the
# others: one that passes then is flaky, named on a "FLAKY:" line (or in the
# file $SANITIZER_FLAKY_LIST, one a line, when it is set) and not counted as
# failed; one that fails again fails the run.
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
tests="$DIR/tests/platform_unit_tests"
logs="$DIR/sanitizer-logs"
rm -rf "$logs"
mkdir -p "$logs"

# A sanitizer's own lines: a finding, whatever the test's outcome.
reported() {
  grep -qE '^(==[0-9]+==ERROR: [A-Za-z]+Sanitizer|SUMMARY: [A-Za-z]+Sanitizer|[^ ]+:[0-9]+:[0-9]+: runtime error: )' \
    "$1"
}
# The tests a finished shard names as failed, one a line; a shard that did
# not end (a crash, its time up) names none, and fails for good.
failed_tests() {
  grep -q '^\[==========\] .* ran\.' "$1" || return 1
  sed -nE 's/^\[  FAILED  \] ([^ ,]+\.[^ ,]+)( \(|,|$).*/\1/p' "$1" | sort -u
}

pids=()
for ((shard = 0; shard < shards; shard++)); do
  GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$shard \
    timeout 1200 "$tests" --gtest_brief=1 >"$logs/shard-$shard.log" 2>&1 &
  pids+=($!)
done
status=0
again=()
for ((shard = 0; shard < shards; shard++)); do
  log="$logs/shard-$shard.log"
  # A finding that does not halt its test (UBSan without halt_on_error) lets
  # the shard pass: its report fails the run all the same.
  if wait "${pids[$shard]}" && ! reported "$log"; then continue; fi
  if reported "$log" || ! names="$(failed_tests "$log")" || [ -z "$names" ]; then
    status=1
    echo "sanitizer tests: shard $shard failed:"
    tail -n 80 "$log"
    continue
  fi
  mapfile -t -O "${#again[@]}" again <<<"$names"
done

flaky=()
for name in "${again[@]}"; do
  log="$logs/again-${name//\//_}.log"
  echo "sanitizer tests: running $name again, alone, after a failure"
  if timeout 600 "$tests" --gtest_brief=1 --gtest_filter="$name" >"$log" 2>&1 && ! reported "$log"; then
    flaky+=("$name")
  else
    status=1
    echo "FAILED TWICE: sanitizer > $name"
    tail -n 80 "$log"
  fi
done
for name in "${flaky[@]}"; do
  if [ -n "${SANITIZER_FLAKY_LIST:-}" ]; then
    echo "$name" >>"$SANITIZER_FLAKY_LIST"
  else
    echo "FLAKY: sanitizer > $name (failed, then passed alone)"
  fi
done
[ $status -eq 0 ] && echo "sanitizer tests: passed ($shards shards${flaky[0]:+, ${#flaky[@]} flaky})"
exit $status
