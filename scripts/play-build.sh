#!/usr/bin/env bash
# Configures and builds the program as scripts/play.sh plays it (no tests, no benchmarks), in
# BUILD-DIR, with any further CMake arguments. The release packages this very build.
# Usage: scripts/play-build.sh BUILD-DIR [CMAKE-ARG...]
set -euo pipefail
build=$(realpath -m "$1"); shift
cd "$(dirname "$0")/.."
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELKOR2_TESTS=OFF -DVELKOR2_BENCH=OFF \
  "$@" >/dev/null
cmake --build "$build" --target velkor2 -j"$(nproc)"
