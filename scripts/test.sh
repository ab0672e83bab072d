#!/usr/bin/env bash
# Builds everything and runs every test: the unit and database tests through
# CTest, then the browser tests through node's test runner. Ends with one
# summary line; exits non-zero when anything failed.
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
export BUILD_DIR

if ! "$ROOT/scripts/build.sh"; then
  echo "TESTS: FAILED (the build failed)"
  exit 1
fi

# Tests pick free ports and temporary folders of their own, so they run side
# by side: a CTest job per core (fewer where memory is short), and a browser
# test file (a server and a Chromium) per two cores.
test_jobs="${TEST_JOBS:-$("$ROOT/scripts/machine-jobs.sh" 500)}"
browser_jobs="${BROWSER_JOBS:-$("$ROOT/scripts/machine-jobs.sh" 1000 2)}"

ctest_status=0
(cd "$BUILD_DIR" && ctest --output-on-failure -j "$test_jobs" --timeout 600) || ctest_status=$?

browser_status=0
shopt -s nullglob
browser_tests=("$ROOT"/tests/browser/*.test.mjs)
if [ ${#browser_tests[@]} -gt 0 ]; then
  # Each test and hook has its own limit (tests/browser/lib/timed-test.mjs);
  # this one is for a whole file. A file ends when its tests have.
  node --test --test-concurrency="$browser_jobs" --test-timeout=600000 --test-force-exit \
    "${browser_tests[@]}" || browser_status=$?
fi

if [ $ctest_status -eq 0 ] && [ $browser_status -eq 0 ]; then
  echo "TESTS: PASSED (unit and database tests, ${#browser_tests[@]} browser test files)"
  exit 0
fi
echo "TESTS: FAILED (ctest exit $ctest_status, browser tests exit $browser_status)"
exit 1
