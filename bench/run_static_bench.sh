#!/usr/bin/env bash
# Starts a throw-away server, measures static-file GETs with http_static_bench
# and stops the server again. See bench/README.md.
#
#   bench/run_static_bench.sh [extra http_static_bench options]
#
# BUILD_DIR (default build) and PORT (default 18075) may be set.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}
port=${PORT:-18075}
server=$build/orventaplisto
client=$build/bench/http_static_bench

for exe in "$server" "$client"; do
  if [[ ! -x $exe ]]; then
    echo "missing $exe; build it with: ninja -C build http_static_bench orventaplisto" >&2
    exit 1
  fi
done

port_answers() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }

# Another process on the port would be measured instead of ours.
if port_answers; then
  echo "port $port is already in use; pick another with PORT=..." >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/orventaplisto-bench.XXXXXX")
server_pid=
# shellcheck disable=SC2317  # called by the EXIT trap
cleanup() {
  if [[ -n $server_pid ]] && kill -0 "$server_pid" 2>/dev/null; then
    kill -INT "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# A shipped folder of our own, so the measured file is always the same.
mkdir -p "$work/shipped/css" "$work/home/files"
for ((i = 0; i < 280; i++)); do
  printf '.bench-rule-%03d > .item:hover {\n  color: #%06x;\n  margin: %dpx %dpx;\n}\n' \
    "$i" $((i * 4099 % 16777216)) $((i % 17)) $((i % 23))
done >"$work/shipped/css/bench.css"
# The server keeps an existing configuration, so this sets its port.
printf '[App]\napp_port=%s\n' "$port" >"$work/home/files/ORVENTAPLISTO_cfg.ini"

"$server" --home "$work/home" --files "$work/shipped" >"$work/server.out" 2>&1 &
server_pid=$!

for ((tries = 0; tries < 100; tries++)); do
  if ! kill -0 "$server_pid" 2>/dev/null; then
    echo "the server exited at start:" >&2
    cat "$work/server.out" "$work/home/logs/"*.log >&2 2>/dev/null || true
    exit 1
  fi
  port_answers && break
  sleep 0.1
done
if ! port_answers; then
  echo "the server does not answer on port $port" >&2
  exit 1
fi

echo "file: $(wc -c <"$work/shipped/css/bench.css") bytes, nproc $(nproc)"
status=0
"$client" --host 127.0.0.1 --port "$port" --path /files/css/bench.css \
  --connections 100 --seconds 10 --warmup 2 "$@" || status=$?

kill -INT "$server_pid"
server_status=0
wait "$server_pid" || server_status=$?
server_pid=
if ((server_status != 0)); then
  echo "the server exited with status $server_status after SIGINT" >&2
  exit 1
fi
exit "$status"
