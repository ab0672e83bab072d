#!/usr/bin/env bash
# The edge under a flood with a sanitizer watching: builds the whole server
# with AddressSanitizer + UndefinedBehaviorSanitizer (asan) or ThreadSanitizer
# (tsan) in a folder of its own (build-asan-server, build-tsan-server; Debian's
# clang, -O1), then runs ROUNDS rounds of bench/sanitizer_flood.mjs: ADDRESSES
# loopback addresses x 200 connections asking for jsQR.js gzipped, reading
# nothing and resetting after 4 s, for SECONDS, while BROWSERS users in
# headless Chromium log in and open Clientes from the menu again and again.
# A round fails on any sanitizer report, a server that died or did not end
# with code 0, or a user who could not log in or open Clientes. Prints a
# line per round (the log-ins' and the opens' times); each round's server
# output and reports stay in <build folder>/flood-rounds/round-N.
#
#   bench/sanitizer_flood.sh asan|tsan [ROUNDS (20)]
#   environment: SECONDS_PER_ROUND (65), BROWSERS (2), ADDRESSES (64: the
#                flood's loopback addresses), BUILD_JOBS (4),
#                KEEP_GOING=1 (run every round even after a failure),
#                SERVER_CPUS (0-3), FLOOD_CPUS (4-7): taskset lists that keep
#                the server and the flood's clients apart
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
kind="${1:-}"
rounds="${2:-20}"
case "$kind" in
  asan) option=-DORVENTAPLISTO_SANITIZE=ON ;;
  tsan) option=-DORVENTAPLISTO_TSAN=ON ;;
  *) echo "usage: $0 asan|tsan [ROUNDS]" >&2; exit 2 ;;
esac
DIR="$ROOT/build-$kind-server"

if [ ! -f "$DIR/build.ninja" ]; then
  cmake -S "$ROOT" -B "$DIR" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" "$option" \
    -DORVENTAPLISTO_TESTS=OFF -DORVENTAPLISTO_BENCH=OFF >/dev/null || exit 1
fi
# The machine is shared: a few jobs, at a lower priority.
if ! nice -n 10 ninja -C "$DIR" -j "${BUILD_JOBS:-4}" orventaplisto >"$DIR/flood-build.log" 2>&1; then
  tail -n 40 "$DIR/flood-build.log"
  exit 1
fi

runs="$DIR/flood-rounds"
mkdir -p "$runs"
ran=0
failed=0     # rounds with any fault
findings=0   # of them, with a sanitizer's report
servers=0    # with a server that died or did not end with code 0
users=0      # with a user's step that failed
for ((round = 1; round <= rounds; round++)); do
  out="$runs/round-$round"
  rm -rf "$out" && mkdir -p "$out"
  # Any finding is a failure, written to $out/report.<pid>. The leak check is
  # off: the embedded database engine's memory at the end is not what this
  # run is about.
  common="log_path=$out/report:print_stacktrace=1"
  # TSan's lock graph overflows (a CHECK that ends the server) while the
  # embedded engine makes a new database, holding some 64 locks at once: the
  # round that makes the rounds' database does without it.
  deadlocks=1
  [ -f "$runs/seed.fdb" ] || deadlocks=0
  line="$(ASAN_OPTIONS="detect_leaks=0:halt_on_error=1:$common" UBSAN_OPTIONS="halt_on_error=1:$common" \
    TSAN_OPTIONS="halt_on_error=0:detect_deadlocks=$deadlocks:second_deadlock_stack=1:history_size=4:suppressions=$ROOT/bench/sanitizer/tsan.supp:$common" \
    node "$ROOT/bench/sanitizer_flood.mjs" --binary "$DIR/orventaplisto" --logs "$out" \
    --seconds "${SECONDS_PER_ROUND:-65}" --browsers "${BROWSERS:-2}" --database "$runs/seed.fdb" \
    --server-cpus "${SERVER_CPUS:-0-3}" --flood-cpus "${FLOOD_CPUS:-4-7}" --addresses "${ADDRESSES:-64}" \
    2>"$out/round.err")"
  status=$?
  ran=$((ran + 1))
  case $status in
    0) ;;
    1) users=$((users + 1)) ;;
    *) servers=$((servers + 1)) ;;
  esac
  # (ASan warns once that it follows swapcontext only in part: the fibers
  # tell it of each switch, BOOST_USE_ASAN.)
  found="$(cat "$out"/report.* "$out/server.err" 2>/dev/null |
    grep -v "ASan doesn't fully support makecontext/swapcontext" | grep -E 'Sanitizer|runtime error:')"
  if [ -n "$found" ]; then
    status=1
    findings=$((findings + 1))
    line="$line
  sanitizer: $(head -n 1 <<<"$found")"
  fi
  if [ $status -ne 0 ]; then
    failed=$((failed + 1))
    if [ -s "$out/round.err" ]; then line="$line
  $(tail -n 3 "$out/round.err")"; fi
  fi
  echo "round $round/$rounds $kind ${line:-fail: no result}"
  if [ $status -ne 0 ] && [ -z "${KEEP_GOING:-}" ]; then break; fi
done
echo "$kind: $((ran - failed)) of $ran rounds clean; sanitizer reports in $findings, the server died or" \
  "ended unclean in $servers, a user's step failed in $users (logs in $runs)"
[ $failed -eq 0 ]
