#!/usr/bin/env bash
# Builds the whole tree (server, tests, benchmarks) with Debian's clang into
# build-clang/ (or $BUILD_DIR), beside the GCC build of build.sh: for clang's
# warnings, sanitizers and fuzzers. Installs clang and its sanitizer runtimes
# when they are missing. Arguments go to CMake when the folder is configured,
# e.g. `BUILD_DIR=build-clang-asan scripts/clang-build.sh -DORVENTAPLISTO_SANITIZE=ON`.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export BUILD_DIR="${BUILD_DIR:-$ROOT/build-clang}"

if ! command -v clang++ >/dev/null 2>&1 ||
  [ "$(dpkg-query -W -f='${Status}' libclang-rt-dev 2>/dev/null || true)" != "install ok installed" ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "clang-build: installing clang"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends clang libclang-rt-dev
fi

if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "$@"
fi
exec "$ROOT/scripts/build.sh"
