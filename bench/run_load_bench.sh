#!/usr/bin/env bash
# The server's limits under load and attack, against the benchmark
# application on a free port. See bench/README.md.
#
#   ninja -C build ov_bench_app load_bench
#   bench/run_load_bench.sh posts|idle|soak [extra load_bench options]
#
# posts: 20 posts of 60 MB to the event path.
# idle:  1,100 idle sockets against a server whose descriptor limit is 1,024
#        (hard and soft), with no per-address connection cap.
# soak:  1,000 live sessions plus 100 page loads a second for MINUTES (10),
#        caps 2,000 / 250 per address, session time-out TIMEOUT (60 s).
# May be set: BUILD_DIR (default build), MINUTES, TIMEOUT.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}
mode=${1:-}
shift || true
app=$build/bench/app/ov_bench_app
client=$build/bench/load_bench
minutes=${MINUTES:-10}
timeout=${TIMEOUT:-60}

for exe in "$app" "$client"; do
  if [[ ! -x $exe ]]; then
    echo "missing $exe; build first with: ninja -C build ov_bench_app load_bench" >&2
    exit 1
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/orventaplisto-load-bench.XXXXXX")
server_pid=
# shellcheck disable=SC2317  # called by the EXIT trap
cleanup() {
  if [[ -n $server_pid ]] && kill -0 "$server_pid" 2>/dev/null; then
    kill -INT "$server_pid" 2>/dev/null || true
    for ((tries = 0; tries < 300; tries++)); do
      kill -0 "$server_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# Starts the benchmark application with the environment given; sets port.
start_server() {
  env "$@" OV_BENCH_PORT=0 "${limit[@]}" "$app" --home "$work/home" --files "$root/files" \
    >"$work/server.out" 2>"$work/server.err" &
  server_pid=$!
  port=
  for ((tries = 0; tries < 300; tries++)); do
    if ! kill -0 "$server_pid" 2>/dev/null; then
      echo "the server exited at start:" >&2
      cat "$work/server.out" "$work/server.err" >&2 2>/dev/null || true
      exit 1
    fi
    port=$(sed -n 's|^listening on http://localhost:\([0-9]*\)/.*|\1|p' "$work/server.out")
    [[ -n $port ]] && return 0
    sleep 0.1
  done
  echo "the server did not start listening" >&2
  exit 1
}

limit=()
case $mode in
  posts)
    start_server OV_BENCH_MAX_SESSIONS=2000
    "$client" posts --port "$port" --pid "$server_pid" "$@"
    ;;
  idle)
    # The server raises its soft limit to the hard one: both are 1,024 here.
    limit=(prlimit --nofile=1024:1024)
    start_server
    echo "server descriptor limit: $(awk '/Max open files/ { print $4 " soft, " $5 " hard" }' \
      "/proc/$server_pid/limits")"
    "$client" idle --port "$port" --pid "$server_pid" "$@"
    ;;
  soak)
    start_server OV_BENCH_MAX_SESSIONS=2000 OV_BENCH_MAX_SESSIONS_PER_ADDRESS=250 \
      OV_BENCH_MAX_CONNECTIONS_PER_ADDRESS=256 OV_BENCH_TRUSTED_PROXY=127.0.0.1 \
      OV_BENCH_SESSION_TIMEOUT="$timeout"
    "$client" soak --port "$port" --pid "$server_pid" --minutes "$minutes" --timeout "$timeout" "$@"
    ;;
  *)
    echo "usage: $0 posts|idle|soak [load_bench options]" >&2
    exit 2
    ;;
esac
