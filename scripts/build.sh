#!/usr/bin/env bash
# Sets up, configures and builds the project in build/ (or $QEN_BUILD_DIR).
# A second run reuses the build. Extra arguments go to CMake's configure step
# on the first run, for example -DQEN_SANITIZE=ON with QEN_BUILD_DIR=build-asan.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QEN_BUILD_DIR:-$root/build}

"$root/scripts/install-deps.sh"
if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S "$root" -B "$build" -G Ninja "$@"
fi
cmake --build "$build" --parallel "$(nproc)"
