#!/usr/bin/env bash
# Builds the game and the records service, and serves the boards on 127.0.0.1 from an SQLite
# file. Usage: scripts/records.sh [PORT [DATABASE-FILE]] (8127 and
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
mkdir -p "$(dirname "$database")"
exec build/play/velkor2-records --listen "127.0.0.1:$port" --database "sqlite:$database" "$@"
