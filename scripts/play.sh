#!/usr/bin/env bash
# Builds the game and opens it in a window. Extra arguments go to the game (see --help).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh scripts/play-packages.txt
scripts/play-build.sh build/play
exec build/play/velkor2 "$@"
