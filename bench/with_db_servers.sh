#!/usr/bin/env bash
# Runs a command beside throwaway database servers: tests/db/servers.sh (as
# root: it runs PostgreSQL as the postgres user) starts them with their
# facts in a folder of its own, OV_DB_ENV names the facts file for the
# command, and the servers stop when it ends.
#
#   bench/with_db_servers.sh COMMAND [ARGS...]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/orventaplisto-bench.XXXXXX")
export OV_DB_ENV=$work/db-servers.env
# shellcheck disable=SC2317  # called by the EXIT trap
cleanup() {
  bash "$root/tests/db/servers.sh" stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

bash "$root/tests/db/servers.sh" start
echo "nproc $(nproc), $(date -u +%F)"
BENCH_WORK=$work "$@"
