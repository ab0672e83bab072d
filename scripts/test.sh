#!/usr/bin/env bash
# Builds everything and runs every test: the unit and database tests through
# CTest, the browser tests through node's test runner, then the platform's
# unit tests under sanitizers (scripts/sanitizer-tests.sh). A test that
# fails is run again alone: one that passes then is flaky, named on a
# "FLAKY:" line and not counted as failed; one that fails again fails the
# run. Ends with one summary line; exits non-zero when anything failed.
# TEST_TREE_ONLY=<folder> runs only the CTest tests of <folder>/build and the
# browser test files of <folder>/tests/browser, with no build and no
# sanitizer tests: tests/scripts/test_sh_test.sh runs the script so on tiny
# trees of its own.
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
only="${TEST_TREE_ONLY:-}"
TREE="${only:-$ROOT}"
BUILD_DIR="${BUILD_DIR:-$TREE/build}"
export BUILD_DIR

if [ -z "$only" ] && ! "$ROOT/scripts/build.sh"; then
  echo "TESTS: FAILED (the build failed)"
  exit 1
fi

# Tests pick free ports and temporary folders of their own, so they run side
# by side: a CTest job per core (fewer where memory is short), and a browser
# test file (a server and a Chromium) per two cores, room for its bursts.
# A machine of two still runs two files: a file waits on its page about half
# the time, and keeps less than one core busy on average.
test_jobs="${TEST_JOBS:-$("$ROOT/scripts/machine-jobs.sh" 500)}"
# Jobs of about 1 GB each the machine has cores and memory for.
gigabyte_jobs=$("$ROOT/scripts/machine-jobs.sh" 1000)
if [ -z "${BROWSER_JOBS:-}" ]; then
  BROWSER_JOBS=$("$ROOT/scripts/machine-jobs.sh" 1000 2)
  [ "$BROWSER_JOBS" -lt 2 ] && [ "$gigabyte_jobs" -ge 2 ] && BROWSER_JOBS=2
fi
browser_jobs="$BROWSER_JOBS"

# The sanitizer build starts now, at the lowest priority: the tests below
# wait on pages and databases much of the time, and it takes what they leave.
# It gets half the compilers the machine could run, since the tests hold
# memory too. Its tests run after the others (below).
sanitizer_jobs="${SANITIZER_BUILD_JOBS:-$(( (gigabyte_jobs + 1) / 2 ))}"
sanitizer_build_log="$(mktemp)"
if [ -z "$only" ]; then
  SANITIZER_BUILD_JOBS="$sanitizer_jobs" nice -n 19 "$ROOT/scripts/sanitizer-tests.sh" build \
    >"$sanitizer_build_log" 2>&1 &
  sanitizer_build=$!
fi

# Names of the tests that failed, then passed when run again alone.
flaky=()

# CTest's failed tests once more, one at a time. CTest lists a run's failed
# tests in LastTestsFailed.log ("number:name") and leaves the list as it was
# when none fails.
rerun_failed_ctests() {
  local list="$BUILD_DIR/Testing/Temporary/LastTestsFailed.log" first again=()
  [ -s "$list" ] || return 1
  first="$(cut -d: -f2- "$list")"
  echo "Running the failed CTest tests again, alone:" $first
  if ! (cd "$BUILD_DIR" && ctest --output-on-failure --rerun-failed --timeout 600); then
    mapfile -t again < <(cut -d: -f2- "$list")
  fi
  local name
  while read -r name; do
    if printf '%s\n' "${again[@]}" | grep -qxF -- "$name"; then
      echo "FAILED TWICE: ctest > $name"
    else
      flaky+=("ctest > $name")
    fi
  done <<<"$first"
  [ ${#again[@]} -eq 0 ]
}

ctest_status=0
(cd "$BUILD_DIR" && ctest --output-on-failure -j "$test_jobs" --timeout 600) || ctest_status=$?
if [ $ctest_status -ne 0 ] && rerun_failed_ctests; then ctest_status=0; fi

# Node's test runner: its readable report on the output, and the list of the
# failed tests (tests/browser/lib/failure-list.mjs) in file $1.
run_browser_tests() {
  local failures="$1"
  shift
  # Each test and hook has its own limit (tests/browser/lib/timed-test.mjs);
  # this one is for a whole file. A file ends when its tests have.
  node --test --test-timeout=600000 --test-force-exit \
    --test-reporter=spec --test-reporter-destination=stdout \
    --test-reporter="$ROOT/tests/browser/lib/failure-list.mjs" --test-reporter-destination="$failures" "$@"
}

# Each browser test file with a failed test once more, alone.
browser_failures="$BUILD_DIR/browser-test-failures.txt"
rerun_failed_browser_files() {
  local file files again="$BUILD_DIR/browser-test-failures-again.txt" status=0
  mapfile -t files < <(cut -f1 "$browser_failures" | sort -u)
  [ ${#files[@]} -gt 0 ] || return 1
  for file in "${files[@]}"; do
    echo "Running ${file#"$TREE"/} again, alone, after a failure"
    local passed=1 name
    run_browser_tests "$again" --test-concurrency=1 "$file" || passed=0
    while IFS=$'\t' read -r _ name; do
      if [ $passed -eq 1 ]; then
        flaky+=("${file#"$TREE"/} > $name")
      elif grep -qxF -- "$file"$'\t'"$name" "$again"; then
        echo "FAILED TWICE: ${file#"$TREE"/} > $name"
      fi
    done < <(grep -F -- "$file"$'\t' "$browser_failures")
    [ $passed -eq 1 ] || status=1
  done
  return $status
}

browser_status=0
shopt -s nullglob
browser_tests=("$TREE"/tests/browser/*.test.mjs)
if [ ${#browser_tests[@]} -gt 0 ]; then
  run_browser_tests "$browser_failures" --test-concurrency="$browser_jobs" "${browser_tests[@]}" ||
    browser_status=$?
  if [ $browser_status -ne 0 ] && rerun_failed_browser_files; then browser_status=0; fi
fi

# The platform's unit tests again under ASan and UBSan, in the build made
# meanwhile. After the others, not beside them: two test runs at once on a
# small machine only stretch each other's time limits.
sanitizer_status=0
if [ -n "$only" ]; then
  :
elif ! wait "$sanitizer_build"; then
  cat "$sanitizer_build_log"
  echo "sanitizer tests: the build failed"
  sanitizer_status=1
else
  "$ROOT/scripts/sanitizer-tests.sh" run || sanitizer_status=$?
fi
rm -f "$sanitizer_build_log"

for name in "${flaky[@]}"; do echo "FLAKY: $name (failed, then passed alone)"; done
if [ $ctest_status -eq 0 ] && [ $browser_status -eq 0 ] && [ $sanitizer_status -eq 0 ]; then
  echo "TESTS: PASSED (unit and database tests, ${#browser_tests[@]} browser test files," \
    "unit tests under sanitizers${flaky[0]:+; ${#flaky[@]} flaky, named above})"
  exit 0
fi
echo "TESTS: FAILED (ctest exit $ctest_status, browser tests exit $browser_status," \
  "sanitizer tests exit $sanitizer_status)"
exit 1
