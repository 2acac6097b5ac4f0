#!/usr/bin/env bash
# Sets up, builds and runs every test. A second run reuses the build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QEN_BUILD_DIR:-$root/build}

"$root/scripts/build.sh" "$@"
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300
