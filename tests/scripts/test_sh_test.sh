#!/usr/bin/env bash
# scripts/test.sh on tiny trees of its own: a CTest test or a browser test
# that fails and then passes alone is named FLAKY and the run passes; one
# that fails twice is named FAILED TWICE and the run fails. Each tree also
# holds a CTest test that passes, and a browser test file that passes beside
# a browser test that fails.
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A test's command: it fails the first `fails` times it runs, then passes.
# The runs are counted in a file of the tree.
write_ctest() {
  local tree="$1" name="$2" fails="$3"
  cat >>"$tree/build/CTestTestfile.cmake" <<EOF
add_test($name "bash" "$tree/fail-first.sh" "$tree/runs.$name" "$fails")
EOF
}
write_browser_file() {
  local tree="$1" name="$2" fails="$3"
  cat >"$tree/tests/browser/$name.test.mjs" <<EOF
import { test } from 'node:test';
import { appendFileSync, readFileSync } from 'node:fs';

const runs = new URL('./$name.runs', import.meta.url);
test('a suite', async (t) => {
  await t.test('passes', () => {});
  await t.test('$name', () => {
    appendFileSync(runs, 'x');
    if (readFileSync(runs, 'utf8').length <= $fails) throw new Error('failed on purpose');
  });
});
EOF
}

# The same test declared by a library the browser test file imports: the
# runner names the library's file for it.
write_browser_library_file() {
  local tree="$1" name="$2" fails="$3"
  mkdir -p "$tree/tests/browser/lib"
  cat >"$tree/tests/browser/lib/$name.mjs" <<EOF
import { test } from 'node:test';
import { appendFileSync, readFileSync } from 'node:fs';

export function declare() {
  const runs = new URL('../$name.runs', import.meta.url);
  test('a suite', async (t) => {
    await t.test('$name', () => {
      appendFileSync(runs, 'x');
      if (readFileSync(runs, 'utf8').length <= $fails) throw new Error('failed on purpose');
    });
  });
}
EOF
  cat >"$tree/tests/browser/uses_$name.test.mjs" <<EOF
import { declare } from './lib/$name.mjs';

declare();
EOF
}

new_tree() {
  local tree="$work/$1"
  mkdir -p "$tree/build" "$tree/tests/browser"
  cat >"$tree/fail-first.sh" <<'EOF'
echo x >>"$1"
[ "$(wc -l <"$1")" -gt "$2" ]
EOF
  write_ctest "$tree" passes 0
  echo "$tree"
}

source "$ROOT/tests/scripts/judge-output.sh"
check() {
  local what="$1" kind="$2" fails="$3" status="$4"
  shift 4
  local tree
  case_number=$((case_number + 1))
  tree="$(new_tree "case$case_number")"
  if [ "$kind" = ctest ]; then
    write_ctest "$tree" flickers "$fails"
  elif [ "$kind" = library ]; then
    write_browser_library_file "$tree" flickers "$fails"
    write_browser_file "$tree" passing 0
  else
    write_browser_file "$tree" flickers "$fails"
    write_browser_file "$tree" passing 0
  fi
  local out="$tree/out.txt" got=0
  env -u BUILD_DIR TEST_TREE_ONLY="$tree" TEST_JOBS=2 BROWSER_JOBS=2 \
    bash "$ROOT/scripts/test.sh" >"$out" 2>&1 || got=$?
  judge_output "$what" "$out" "$got" "$status" "$@"
}
case_number=0

browser_name="tests/browser/flickers.test.mjs > a suite > flickers"
# The file whose tests all passed is not run again, and none of its tests is
# named (the summary's list of file times names the file itself).
passing_file_alone=('!Running tests/browser/passing.test.mjs again' '!passing.test.mjs >')
#     what                                        kind    fails exit lines
check "a CTest test that fails once"              ctest   1     0 \
  "FLAKY: ctest > flickers (failed, then passed alone)" '!FAILED TWICE' '!FLAKY: ctest > passes'
check "a CTest test that always fails"            ctest   9     1 \
  "FAILED TWICE: ctest > flickers" '!FLAKY' '!FAILED TWICE: ctest > passes'
check "a browser test that fails once"            browser 1     0 \
  "FLAKY: $browser_name (failed, then passed alone)" '!FAILED TWICE' "${passing_file_alone[@]}"
check "a browser test that always fails"          browser 9     1 \
  "FAILED TWICE: $browser_name" '!FLAKY' "${passing_file_alone[@]}"
library_name="tests/browser/lib/flickers.mjs > a suite > flickers"
check "a library's browser test that fails once"  library 1     0 \
  "FLAKY: $library_name (failed, then passed alone)" '!FAILED TWICE' "${passing_file_alone[@]}"
check "a library's browser test that always fails" library 9    1 \
  "FAILED TWICE: $library_name" '!FLAKY' "${passing_file_alone[@]}"
check "nothing fails"                             ctest   0     0 \
  '!FLAKY' '!FAILED TWICE' '!again, alone'

[ "$failures" -eq 0 ]
