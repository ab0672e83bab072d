#!/usr/bin/env bash
# scripts/sanitizer-tests.sh's run on tiny build folders of its own, whose
# test binary stands in for the sanitizer build's: a test that fails and
# then passes alone is named FLAKY and the run passes; one that fails twice,
# a sanitizer's report (in a shard or a test's run alone, whether its tests
# pass or not) and a shard that does not end fail the run.
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The folder: a build file with nothing to build, and a binary that answers
# as a sharded test binary does. Its tests are the lines "name fails how"
# of tests.txt: each fails its first `fails` runs, how: "plain" says so,
# "report" with a sanitizer's report, "dies" before its shard ends;
# "reports-after" passes its later runs with a sanitizer's report, as a
# finding that does not halt its test reads; "reports" passes its first
# `fails` runs so.
new_folder() {
  local dir="$work/$1"
  mkdir -p "$dir/tests"
  printf 'build platform_unit_tests: phony\n' >"$dir/build.ninja"
  cat >"$dir/tests/platform_unit_tests" <<'SCRIPT'
#!/usr/bin/env bash
dir="$(dirname "$0")/.."
filter=""
for a in "$@"; do case "$a" in --gtest_filter=*) filter="${a#--gtest_filter=}" ;; esac; done
status=0 i=0 failed=()
while read -r name fails how; do
  if [ -n "$filter" ]; then
    [ "$name" = "$filter" ] || continue
  elif [ $((i++ % ${GTEST_TOTAL_SHARDS:-1})) -ne "${GTEST_SHARD_INDEX:-0}" ]; then
    continue
  fi
  echo x >>"$dir/runs.$name"
  report="src/a.cpp:7:9: runtime error: signed integer overflow"
  if [ "$(wc -l <"$dir/runs.$name")" -gt "$fails" ]; then
    [ "$how" = reports-after ] && echo "$report"
    continue
  fi
  case "$how" in
    dies) exit 139 ;;
    report) echo "==42==ERROR: AddressSanitizer: heap-use-after-free on address 0x1" ;;
    reports)
      echo "$report"
      continue
      ;;
  esac
  echo "[  FAILED  ] $name (1 ms)"
  failed+=("$name")
  status=1
done <"$dir/tests.txt"
echo "[==========] $i tests from 1 test suite ran. (1 ms total)"
for name in "${failed[@]}"; do echo "[  FAILED  ] $name"; done
exit $status
SCRIPT
  chmod +x "$dir/tests/platform_unit_tests"
  echo "$dir"
}

source "$ROOT/tests/scripts/judge-output.sh"
check() {
  local what="$1" tests="$2" status="$3"
  shift 3
  local dir out got=0
  case_number=$((case_number + 1))
  dir="$(new_folder "case$case_number")"
  printf '%s\n' "$tests" >"$dir/tests.txt"
  out="$dir/out.txt"
  SANITIZER_BUILD_DIR="$dir" TEST_JOBS=2 SANITIZER_BUILD_JOBS=1 \
    bash "$ROOT/scripts/sanitizer-tests.sh" run >"$out" 2>&1 || got=$?
  judge_output "$what" "$out" "$got" "$status" "$@"
}
case_number=0

passes=$'A.Passes 0 plain\nB.Passes 0 plain'
check "a test that fails once" "$passes"$'\nC.Flickers 1 plain' 0 \
  "FLAKY: sanitizer > C.Flickers (failed, then passed alone)" '!FAILED TWICE' '!A.Passes'
check "a test that always fails" "$passes"$'\nC.Fails 9 plain' 1 \
  "FAILED TWICE: sanitizer > C.Fails" '!FLAKY'
check "a sanitizer's report" "$passes"$'\nC.Reports 1 report' 1 \
  "sanitizer tests: shard 0 failed:" '!FLAKY' '!again, alone'
check "a test that fails, then passes alone with a sanitizer's report" \
  "$passes"$'\nC.Flickers 1 reports-after' 1 "FAILED TWICE: sanitizer > C.Flickers" '!FLAKY' '!passed ('
check "a sanitizer's report in a shard whose tests all pass" "$passes"$'\nC.Reports 1 reports' 1 \
  "sanitizer tests: shard 0 failed:" '!FLAKY' '!again, alone' '!passed ('
check "a shard that does not end" "$passes"$'\nC.Dies 1 dies' 1 \
  "sanitizer tests: shard 0 failed:" '!FLAKY' '!again, alone'
check "nothing fails" "$passes" 0 \
  "sanitizer tests: passed (2 shards)" '!FLAKY' '!again, alone'

[ "$failures" -eq 0 ]
