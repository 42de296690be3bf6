#!/usr/bin/env bash
# Builds the browser page into build/page/dist and serves it on 127.0.0.1, printing the URL.
# Usage: scripts/web.sh [PORT]   (a free port when none is given)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh scripts/web-packages.txt
# emscripten's tools need Debian's node modules, whichever node is first on PATH.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B build/page -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node \
  -DCMAKE_BUILD_TYPE=Release -DVELKOR2_TESTS=OFF >/dev/null
cmake --build build/page --target velkor2_web -j"$(nproc)"
port=${1:-$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')}
echo "Velkor2 at http://127.0.0.1:$port/ (Ctrl+C to stop)"
exec /usr/bin/python3 -m http.server "$port" --bind 127.0.0.1 --directory build/page/dist
