#!/usr/bin/env bash
# Builds the game, the records service and the browser page, and serves the boards (each run's
# page playing its run in the browser build) on 127.0.0.1 from an SQLite file.
# Usage: scripts/records.sh [PORT [DATABASE-FILE]] (8127 and
# ${XDG_DATA_HOME:-~/.local/share}/velkor2-records/records.sqlite by default); further
# arguments go to velkor2-records (see its --help).
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8127}
database=${2:-${XDG_DATA_HOME:-$HOME/.local/share}/velkor2-records/records.sqlite}
shift $(($# > 2 ? 2 : $#))

scripts/install-packages.sh scripts/records-packages.txt
scripts/play-build.sh build/play
cmake --build build/play --target velkor2-records -j"$(nproc)"
scripts/install-packages.sh scripts/web-packages.txt
# emscripten's tools need Debian's node modules, whichever node is first on PATH.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B build/page -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node \
  -DCMAKE_BUILD_TYPE=Release -DVELKOR2_TESTS=OFF >/dev/null
cmake --build build/page --target velkor2_web -j"$(nproc)"
mkdir -p "$(dirname "$database")"
exec build/play/velkor2-records --listen "127.0.0.1:$port" --database "sqlite:$database" \
  --web build/page/dist "$@"
