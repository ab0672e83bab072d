#!/usr/bin/env bash
# Measures the event round trip of the UI platform against a static-file GET
# on the same server, and the memory an idle session costs. See
# bench/README.md.
#
#   ninja -C build ov_bench_app event_bench http_static_bench orventaplisto
#   bench/run_event_bench.sh
#
# May be set: BUILD_DIR (default build), RUN_SECONDS (10), WARMUP (2),
# IDLE_SESSIONS (1000), SERVER_CPUS and CLIENT_CPUS (taskset lists; by default
# 0,1 and 2,3 when there are at least 4 CPUs; empty to not pin), PAIRS (N pairs
# of the static GET and the 100-session round instead of the usual runs),
# COMPARE ("BUILD_DIR_A BUILD_DIR_B ...": instead, ROUNDS (3) turns of each
# build's server, for its CPU per event at 100 sessions and its idle memory).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}
run_seconds=${RUN_SECONDS:-10}
warmup=${WARMUP:-2}
idle_sessions=${IDLE_SESSIONS:-1000}
app=$build/bench/app/ov_bench_app
files=$root/files
event_client=$build/bench/event_bench
static_client=$build/bench/http_static_bench

for exe in "$app" "$event_client" "$static_client"; do
  if [[ ! -x $exe ]]; then
    echo "missing $exe; build first with:" >&2
    echo "  ninja -C build ov_bench_app event_bench http_static_bench orventaplisto" >&2
    exit 1
  fi
done

# The targets speak of a server on 2 cores; the clients get cores of their own
# so they do not take the server's.
if (($(nproc) >= 4)) && command -v taskset >/dev/null; then
  server_cpus=${SERVER_CPUS-0,1}
  client_cpus=${CLIENT_CPUS-2,3}
else
  server_cpus=${SERVER_CPUS-}
  client_cpus=${CLIENT_CPUS-}
fi
# taskset execs the program, so $! of a pinned server is the server's pid.
server_pin=()
client_pin=()
[[ -z $server_cpus ]] || server_pin=(taskset -c "$server_cpus")
[[ -z $client_cpus ]] || client_pin=(taskset -c "$client_cpus")

work=$(mktemp -d "${TMPDIR:-/tmp}/orventaplisto-event-bench.XXXXXX")
server_pid=
holder_pid=
# shellcheck disable=SC2317  # called by the EXIT trap
cleanup() {
  if [[ -n $holder_pid ]] && kill -0 "$holder_pid" 2>/dev/null; then
    kill "$holder_pid" 2>/dev/null || true
    wait "$holder_pid" 2>/dev/null || true
  fi
  if [[ -n $server_pid ]] && kill -0 "$server_pid" 2>/dev/null; then
    kill -INT "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# Starts the benchmark application on a free port (it prints the port).
start_server() {
  : >"$work/server.out"
  OV_BENCH_PORT=0 "${server_pin[@]}" "$app" --home "$work/home" --files "$files" \
    >"$work/server.out" 2>>"$work/server.err" &
  server_pid=$!
  port=
  for ((tries = 0; tries < 300; tries++)); do
    if ! kill -0 "$server_pid" 2>/dev/null; then
      echo "the server exited at start:" >&2
      cat "$work/server.out" "$work/server.err" "$work/home/logs/"*.log >&2 2>/dev/null || true
      exit 1
    fi
    port=$(sed -n 's|^listening on http://localhost:\([0-9]*\)/.*|\1|p' "$work/server.out")
    [[ -n $port ]] && return 0
    sleep 0.1
  done
  echo "the server did not start listening" >&2
  exit 1
}

stop_server() {
  kill -INT "$server_pid"
  local status=0 tries
  for ((tries = 0; tries < 300; tries++)); do
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$server_pid" 2>/dev/null; then
    echo "the server did not stop within 30 s of SIGINT" >&2
    kill -KILL "$server_pid"
    failed=1
  fi
  wait "$server_pid" || status=$?
  server_pid=
  if ((status != 0)); then
    echo "the server exited with status $status after SIGINT" >&2
    failed=1
  fi
}

# A field of the server's /proc status: VmRSS (KB), Threads.
server_status() {
  awk -v field="$1:" '$1 == field { print $2 }' "/proc/$server_pid/status" 2>/dev/null || true
}

# Prints "requests/s p50 p99 max errors threads" from a client's output ("-" when a
# value is missing).
read_result() {
  awk '/^requests\/s/ { rps = $2 } /^latency us/ { p50 = $4; p99 = $6; max = $8 }
       /^errors/ { errors = $2 } /^server threads/ { threads = $NF }
       END { printf "%s %s %s %s %s %s\n", v(rps), v(p50), v(p99), v(max), v(errors), v(threads) }
       function v(x) { return x == "" ? "-" : x }' "$1"
}

# On the server just started: opens a few sessions, reads its memory, opens
# IDLE_SESSIONS more and holds them while it reads the memory again; sets
# opened, controls, rss_before, rss_after, threads_before, threads_after.
idle_memory() {
  "${client_pin[@]}" "$event_client" --host 127.0.0.1 --port "$port" --open-only --sessions 10 \
    </dev/null >/dev/null || failed=1
  sleep 1
  rss_before=$(server_status VmRSS)
  threads_before=$(server_status Threads)
  rm -f "$work/hold"
  mkfifo "$work/hold"
  # Opened 8 at a time, like browsers arriving: a rush of all at once also
  # grows the server's worker pool, whose threads are not a session's cost.
  "${client_pin[@]}" "$event_client" --host 127.0.0.1 --port "$port" --open-only \
    --sessions "$idle_sessions" --open-parallel 8 --hold 600 <"$work/hold" >"$work/idle.txt" &
  holder_pid=$!
  exec 3>"$work/hold"
  for ((tries = 0; tries < 1200; tries++)); do
    grep -q '^opened' "$work/idle.txt" 2>/dev/null && break
    kill -0 "$holder_pid" 2>/dev/null || break
    sleep 0.1
  done
  opened=$(awk '/^opened/ { print $2 }' "$work/idle.txt")
  controls=$(awk '/^controls/ { print $2 }' "$work/idle.txt")
  sleep 2  # let the sessions go idle
  rss_after=$(server_status VmRSS)
  threads_after=$(server_status Threads)
  exec 3>&-  # the client ends when its stdin closes
  holder_status=0
  wait "$holder_pid" || holder_status=$?
  holder_pid=
  ((holder_status == 0)) || failed=1
}

failed=0
echo "nproc $(nproc), server CPUs ${server_cpus:-any}, client CPUs ${client_cpus:-any}," \
  "${run_seconds} s per run after ${warmup} s warm-up"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a + 0 > 0 && b + 0 > 0) printf "%.2f", a / b; else print "-" }'; }

# PAIRS=N: N pairs of the static GET and the 100-session round, one right
# after the other on one server, so that each pair shares the machine's load.
if ((${PAIRS:-0} > 0)); then
  start_server
  rows=()
  for ((i = 1; i <= PAIRS; i++)); do
    "${client_pin[@]}" "$static_client" --host 127.0.0.1 --port "$port" \
      --path /files/js/ov-runtime.css --connections 100 --seconds "$run_seconds" \
      --warmup "$warmup" >"$work/static$i.txt" || failed=1
    "${client_pin[@]}" "$event_client" --host 127.0.0.1 --port "$port" --sessions 100 \
      --seconds "$run_seconds" --warmup "$warmup" >"$work/pair$i.txt" || failed=1
    read -r -a static < <(read_result "$work/static$i.txt")
    read -r -a event < <(read_result "$work/pair$i.txt")
    rows+=("$(printf '%4s %10s %10s %6s %10s %10s %6s %6s  %s' "$i" "${static[0]}" "${event[0]}" \
      "$(ratio "${event[0]}" "${static[0]}")" "${static[2]}" "${event[2]}" \
      "$(ratio "${event[2]}" "${static[2]}")" "${event[4]}" "$(cut -d' ' -f1 /proc/loadavg)")")
    echo "${rows[-1]}"
  done
  stop_server
  echo
  printf '%4s %10s %10s %6s %10s %10s %6s %6s  %s\n' pair "static/s" "event/s" ratio \
    "static p99" "event p99" ratio errors "load average"
  printf '%s\n' "${rows[@]}"
  echo "Targets: event throughput at least 1.0x the static GET's, p99 within 1.5x its p99."
  exit "$failed"
fi

# COMPARE: each build's server in turn (A B A B ...), so that every build
# meets the same machine load; the client is this build's, the same for all.
if [[ -n ${COMPARE:-} ]]; then
  read -r -a builds <<<"$COMPARE"
  printf '%5s %-32s %10s %8s %8s %7s %10s %8s  %s\n' round build events/s "p50 us" "p99 us" \
    errors "cpu us/ev" "idle KB" "load average"
  for ((round = 1; round <= ${ROUNDS:-3}; round++)); do
    for b in "${builds[@]}"; do
      app=$b/bench/app/ov_bench_app
      files=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$b/CMakeCache.txt")/files
      rm -rf "${work:?}/home"  # each build starts from a new home
      start_server
      "${client_pin[@]}" "$event_client" --host 127.0.0.1 --port "$port" --sessions 100 \
        --seconds "$run_seconds" --warmup "$warmup" --pid "$server_pid" >"$work/turn.txt" ||
        failed=1
      stop_server
      read -r -a event < <(read_result "$work/turn.txt")
      cpu=$(awk '/^server cpu/ { c = $5 } END { print c == "" ? "-" : c }' "$work/turn.txt")
      idle=-
      if ((idle_sessions > 0)); then
        start_server
        idle_memory
        stop_server
        [[ $opened == "$idle_sessions" ]] || failed=1
        idle=$(awk -v a="$rss_after" -v b="$rss_before" -v n="$opened" \
          'BEGIN { if (n > 0) printf "%.1f", (a - b) / n; else print "-" }')
      fi
      printf '%5s %-32s %10s %8s %8s %7s %10s %8s  %s\n' "$round" "$b" "${event[0]}" \
        "${event[1]}" "${event[2]}" "${event[4]}" "$cpu" "$idle" "$(cut -d' ' -f1-3 /proc/loadavg)"
      [[ ${event[4]} == 0 ]] || failed=1
    done
  done
  exit "$failed"
fi

start_server
echo
echo "== static GET /files/js/ov-runtime.css, 100 connections (port $port)"
"${client_pin[@]}" "$static_client" --host 127.0.0.1 --port "$port" \
  --path /files/js/ov-runtime.css --connections 100 --seconds "$run_seconds" --warmup "$warmup" \
  | tee "$work/static.txt" || failed=1
read -r -a static < <(read_result "$work/static.txt")

rounds=(1 100 1000)
for n in "${rounds[@]}"; do
  echo
  echo "== event round trip, $n sessions"
  "${client_pin[@]}" "$event_client" --host 127.0.0.1 --port "$port" --sessions "$n" \
    --seconds "$run_seconds" --warmup "$warmup" | tee "$work/event$n.txt" || failed=1
  # The worker pool grows with the load; the count says how far.
  echo "server threads after the round: $(server_status Threads)" | tee -a "$work/event$n.txt"
done
stop_server

# Memory on a fresh server, so the rounds above leave nothing behind. A few
# sessions first: the first one parses the form definition and starts the
# workers, which is not the cost of a session.
start_server
echo
echo "== idle memory, $idle_sessions sessions"
idle_memory
cat "$work/idle.txt"
echo "server VmRSS before ${rss_before} KB, after ${rss_after} KB;" \
  "threads before $threads_before, after $threads_after"
stop_server

# What the server complained about.
server_errors=$(cat "$work/server.err" "$work/home/logs/"*.log 2>/dev/null | grep -c . || true)
if ((server_errors > 0)); then
  echo
  echo "== the server wrote $server_errors lines to stderr or its log; the first ones:"
  cat "$work/server.err" "$work/home/logs/"*.log 2>/dev/null | head -20
fi

# ---- the table ----
row() { printf '%-17s %8s %10s %8s %8s %8s %6s %10s %7s  %s\n' "$@"; }
met() { if [[ $1 == 1 ]]; then echo met; else echo missed; fi; }
echo
row run sessions requests/s "p50 us" "p99 us" "max us" errors p50/static threads "target (not enforced)"
row "static GET" 100 "${static[@]:0:5}" 1.00 - "the yardstick"
[[ ${static[4]} == 0 ]] || failed=1
for n in "${rounds[@]}"; do
  read -r -a event < <(read_result "$work/event$n.txt")
  r=$(ratio "${event[1]}" "${static[1]}")
  case $n in
    100) target="p50 at most 2x static: $(met "$(awk -v r="$r" 'BEGIN { print (r != "-" && r <= 2) }')")" ;;
    1000) target="no errors, server on CPUs ${server_cpus:-all}: $(met "$([[ ${event[4]} == 0 ]] && echo 1)")" ;;
    *) target= ;;
  esac
  row "event round trip" "$n" "${event[@]:0:5}" "$r" "${event[5]}" "$target"
  [[ ${event[4]} == 0 ]] || failed=1
done
if [[ -n $opened && $opened -gt 0 && -n $rss_before && -n $rss_after ]]; then
  per_session=$(awk -v a="$rss_after" -v b="$rss_before" -v n="$opened" 'BEGIN { printf "%.1f", (a - b) / n }')
  echo "idle sessions: $opened with $controls controls each, VmRSS +$((rss_after - rss_before)) KB," \
    "$per_session KB per session (target at most 150 KB: $(met "$(awk -v k="$per_session" 'BEGIN { print k <= 150 }')"))"
else
  echo "idle sessions: not measured"
  failed=1
fi
[[ $opened == "$idle_sessions" ]] || failed=1
echo "The static run used 100 connections, so the 100-session row is the one to compare."
exit "$failed"
