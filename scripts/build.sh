#!/usr/bin/env bash
# Installs what is missing, then builds the server, its tests and the browser
# libraries of the files folder. Build output goes to build/ (or $BUILD_DIR).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"

"$ROOT/scripts/setup.sh"

if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}"
fi
# The browser files need nothing from the compiler: copied first, so that a
# failed build never leaves the browser tests with an old or missing runtime.
node "$ROOT/web/copy-libraries.mjs" "$ROOT/files"
node "$ROOT/scripts/make-toast-sounds.mjs" "$ROOT/files"

# As many compilers as there are cores, fewer where memory is short.
ninja -C "$BUILD_DIR" -j "${BUILD_JOBS:-$("$ROOT/scripts/machine-jobs.sh" 1200)}"
