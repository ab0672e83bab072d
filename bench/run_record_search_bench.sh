#!/usr/bin/env bash
# Times a record screen's quick search and save over 1,000,000 rows in SQLite
# and PostgreSQL against the bare statements. See bench/README.md.
#
#   ninja -C build record_search_bench
#   bench/run_record_search_bench.sh [--rows N] [--runs N]
#
# The database servers come from bench/with_db_servers.sh; the run is cut at
# ten minutes. BUILD_DIR picks the build folder (default build).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bench=${BUILD_DIR:-$root/build}/bench/record_search_bench
if [[ ! -x $bench ]]; then
  echo "missing $bench; build first with: ninja -C ${BUILD_DIR:-build} record_search_bench" >&2
  exit 1
fi
# shellcheck disable=SC2016  # expanded by the inner shell
"$root/bench/with_db_servers.sh" bash -c 'timeout 600 "$1" --pg-env "$OV_DB_ENV" "${@:2}"' _ "$bench" "$@"
