#!/usr/bin/env bash
# Builds and starts the server with its embedded database on the port of its
# configuration file (8075 by default). The server's working folder is run/
# (or $ORVENTAPLISTO_HOME); Ctrl-C stops it.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"

"$ROOT/scripts/build.sh"
exec "$BUILD_DIR/orventaplisto" --home "${ORVENTAPLISTO_HOME:-$ROOT/run}" --files "$ROOT/files" "$@"
