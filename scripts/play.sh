#!/usr/bin/env bash
# Builds the game and opens it in a window. Extra arguments go to the game (see --help).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh scripts/play-packages.txt
cmake -S . -B build/play -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELKOR2_TESTS=OFF -DVELKOR2_BENCH=OFF >/dev/null
cmake --build build/play --target velkor2 -j"$(nproc)"
exec build/play/velkor2 "$@"
