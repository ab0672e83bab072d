#!/usr/bin/env bash
# Times a data grid's pages over 1,000,000 rows in SQLite and PostgreSQL
# against the bare query of the same page, and the memory of sessions that
# hold a page. See bench/README.md.
#
#   ninja -C build grid_bench page_bar_bench
#   bench/run_grid_bench.sh [grid_bench options: --runs N --deep-runs N --sessions N --rows N]
#
# The database servers come from bench/with_db_servers.sh. BUILD_DIR picks
# the build folder (default build). Without a PostgreSQL server the
# benchmark runs on SQLite alone.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}
bench=$build/bench/grid_bench
if [[ ! -x $bench ]]; then
  echo "missing $bench; build first with: ninja -C ${build} grid_bench" >&2
  exit 1
fi

# The grid, then the grid page bar's next page over the same number of rows
# (SQLite), beside the servers of bench/with_db_servers.sh.
# shellcheck disable=SC2016  # expanded by the inner shell
"$root/bench/with_db_servers.sh" bash -c '
  "$1" --pg-env "$OV_DB_ENV" --dir "$BENCH_WORK" "${@:3}"
  if [[ -x $2 ]]; then
    echo
    "$2" --dir "$BENCH_WORK"
  fi' _ "$bench" "$build/bench/page_bar_bench" "$@"
