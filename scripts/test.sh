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
# trees of its own. The sanitizer tests rerun their own failures alone
# (scripts/sanitizer-tests.sh); their flaky ones are named here too.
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
# by side: a CTest job per core (fewer where memory is short), and browser
# test files as many as the machine has room for (below).
test_jobs="${TEST_JOBS:-$("$ROOT/scripts/machine-jobs.sh" 500)}"
# Jobs of about 1 GB each the machine has cores and memory for.
gigabyte_jobs=$("$ROOT/scripts/machine-jobs.sh" 1000)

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

# Where the run's time went, printed before the summary: each step's wall
# time, the slowest CTest tests and every browser test file's own time. A
# step's time says little without what else ran: beside it, the machine's
# load averages over the last 5 and 15 minutes as the step ended.
step_times=()
step_began=0
step_done() {
  local load
  load="$(cut -d' ' -f2,3 /proc/loadavg 2>/dev/null)"
  step_times+=("$1 $(( (SECONDS - step_began) / 60 )) min $(( (SECONDS - step_began) % 60 )) s${load:+ (load $load)}")
  step_began=$SECONDS
}
step_done "packages and build:"

ctest_status=0
ctest_log="$BUILD_DIR/ctest-output.txt"
(cd "$BUILD_DIR" && ctest --output-on-failure -j "$test_jobs" --timeout 600) 2>&1 | tee "$ctest_log"
ctest_status=${PIPESTATUS[0]}
if [ $ctest_status -ne 0 ] && rerun_failed_ctests; then ctest_status=0; fi
step_done "CTest:"

# Node's test runner (tests/browser/lib/run-files.mjs): its readable report
# on the output, the list of the failed tests (tests/browser/lib/failure-list.mjs)
# in file $1 and each file's time (tests/browser/lib/file-times.mjs) in file $2.
run_browser_tests() {
  local failures="$1" times="$2"
  shift 2
  # Each test and hook has its own limit (tests/browser/lib/timed-test.mjs);
  # this one is for a whole file, above the longest test's own (a record
  # screens' road, 15 minutes) and its hooks. A file ends when its tests have.
  # Files start longest first, by the times in tests/browser/file-seconds.txt
  # (a run's build/browser-file-times.txt, copied there when files grow).
  node "$ROOT/tests/browser/lib/run-files.mjs" --timeout 1200000 \
    --failures "$failures" --times "$times" --order "$TREE/tests/browser/file-seconds.txt" "$@"
}

# The test files that run the tests a failure names by file $1: the file
# itself, or for a test a library declares (its file is the library's), the
# test files that import that library.
files_running() {
  case "$1" in
    *.test.mjs) echo "$1" ;;
    *) grep -lF -- "/$(basename "$1")'" "$TREE"/tests/browser/*.test.mjs ;;
  esac
}

# Each browser test file with a failed test once more, alone.
browser_failures="$BUILD_DIR/browser-test-failures.txt"
rerun_failed_browser_files() {
  local file files runs again="$BUILD_DIR/browser-test-failures-again.txt" status=0
  mapfile -t files < <(cut -f1 "$browser_failures" | sort -u)
  [ ${#files[@]} -gt 0 ] || return 1
  for file in "${files[@]}"; do
    mapfile -t runs < <(files_running "$file")
    local from=""
    [ "${runs[*]}" = "$file" ] || from=" (they run the tests of ${file#"$TREE"/})"
    echo "Running" "${runs[@]#"$TREE"/}" "again, alone, after a failure$from"
    local passed=1 name
    if [ ${#runs[@]} -eq 0 ]; then
      passed=0
    else
      run_browser_tests "$again" /dev/null --concurrency 1 "${runs[@]}" || passed=0
    fi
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

# A browser test file (a server and a Chromium, about 1 GB) waits on its page
# about half the time and keeps less than one core busy on average: a file
# per core that other work leaves idle (work at the lowest priority, as the
# sanitizer build, gives way), and a file per two cores however busy the
# machine, which has run well beside others' builds; fewer where memory is
# short. A machine of two still runs two files. Sized now, once CTest is
# done.
browser_jobs="${BROWSER_JOBS:-}"
if [ -z "$browser_jobs" ]; then
  by_memory=$("$ROOT/scripts/machine-jobs.sh" 1000)
  idle=$("$ROOT/scripts/idle-cores.sh")
  browser_jobs=$("$ROOT/scripts/machine-jobs.sh" 1000 2)
  [ "$idle" -gt "$browser_jobs" ] && browser_jobs=$(( idle < by_memory ? idle : by_memory ))
  [ "$browser_jobs" -lt 2 ] && [ "$by_memory" -ge 2 ] && browser_jobs=2
fi

browser_status=0
browser_file_times="$BUILD_DIR/browser-file-times.txt"
shopt -s nullglob
browser_tests=("$TREE"/tests/browser/*.test.mjs)
if [ ${#browser_tests[@]} -gt 0 ]; then
  run_browser_tests "$browser_failures" "$browser_file_times" --concurrency "$browser_jobs" \
    "${browser_tests[@]}" || browser_status=$?
  if [ $browser_status -ne 0 ] && rerun_failed_browser_files; then browser_status=0; fi
fi
step_done "browser tests ($browser_jobs files at a time):"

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
  # Its flaky tests are named with the others' below.
  sanitizer_flaky="$(mktemp)"
  SANITIZER_FLAKY_LIST="$sanitizer_flaky" "$ROOT/scripts/sanitizer-tests.sh" run ||
    sanitizer_status=$?
  while read -r name; do flaky+=("sanitizer > $name"); done <"$sanitizer_flaky"
  rm -f "$sanitizer_flaky"
fi
rm -f "$sanitizer_build_log"
step_done "sanitizer tests (after their build):"

echo "Slowest CTest tests:"
grep -E '^ *[0-9]+/[0-9]+ Test +#' "$ctest_log" | sed -E 's/^.*Test +#[0-9]+: ([^ ]+) .* ([0-9.]+) sec$/\2\t\1/' |
  sort -rn | head -n 10 | awk -F'\t' '{printf "  %7.1f s  %s\n", $1, $2}'
if [ -s "$browser_file_times" ]; then
  echo "Browser test files, longest first:"
  sort -rn "$browser_file_times" | awk -F'\t' -v root="$TREE/" \
    '{ sum += $1; sub(root, "", $2); printf "  %7.1f s  %s\n", $1, $2 }
     END { printf "  %7.1f s  in all, over the files\n", sum }'
fi
echo "Time of each step:"
printf '  %s\n' "${step_times[@]}"

for name in "${flaky[@]}"; do echo "FLAKY: $name (failed, then passed alone)"; done
if [ $ctest_status -eq 0 ] && [ $browser_status -eq 0 ] && [ $sanitizer_status -eq 0 ]; then
  echo "TESTS: PASSED (unit and database tests, ${#browser_tests[@]} browser test files," \
    "unit tests under sanitizers${flaky[0]:+; ${#flaky[@]} flaky, named above})"
  exit 0
fi
echo "TESTS: FAILED (ctest exit $ctest_status, browser tests exit $browser_status," \
  "sanitizer tests exit $sanitizer_status)"
exit 1
