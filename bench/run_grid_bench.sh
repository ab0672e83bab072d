#!/usr/bin/env bash
# Times a data grid's pages over 1,000,000 rows in SQLite and PostgreSQL
# against the bare query of the same page, and the memory of sessions that
# hold a page. See bench/README.md.
#
#   ninja -C build grid_bench page_bar_bench
#   bench/run_grid_bench.sh [grid_bench options: --runs N --deep-runs N --sessions N --rows N]
#
# Starts throwaway database servers with tests/db/servers.sh (as root: it
# runs PostgreSQL as the postgres user), with their facts in a folder of its
# own, and stops them at the end. BUILD_DIR picks the build folder (default
# build). Without a PostgreSQL server the benchmark runs on SQLite alone.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}
bench=$build/bench/grid_bench
if [[ ! -x $bench ]]; then
  echo "missing $bench; build first with: ninja -C ${build} grid_bench" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/orventaplisto-grid-bench.XXXXXX")
export OV_DB_ENV=$work/db-servers.env
# shellcheck disable=SC2317  # called by the EXIT trap
cleanup() {
  bash "$root/tests/db/servers.sh" stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

bash "$root/tests/db/servers.sh" start
echo "nproc $(nproc), $(date -u +%F)"
"$bench" --pg-env "$OV_DB_ENV" --dir "$work" "$@"
# The grid page bar's next page over the same number of rows (SQLite).
if [[ -x $build/bench/page_bar_bench ]]; then
  echo
  "$build/bench/page_bar_bench" --dir "$work"
fi
