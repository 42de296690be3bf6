#!/usr/bin/env bash
# Window start to first frame: from starting the program to its first picture on the screen
# (the ball drawn), against a minimal GTK window, rounds interleaved on one private X server.
# Prints the medians, their spread and the ratio. Not a test: it only reports.
#
#   bench/desktop/start_time.sh [PATH/TO/velkor2] [ROUNDS]
set -euo pipefail

program=${1:-build/velkor2}
rounds=${2:-7}
source "$(dirname "$0")/common.sh"
BuildMinimalWindow
cc -O2 -o "$work/probe" "$here/first_frame_probe.c" -lX11

First() { "$work/probe" "$@" | sed -n 's/^first frame \([0-9.]*\) ms$/\1/p'; }

# Untimed: the server's first client pays for its GL set-up, and the files come into the cache.
First "$program" --scale 1 >/dev/null
First "$work/minimal" >/dev/null

game=()
minimal=()
for _ in $(seq "$rounds"); do
  game+=("$(First "$program" --scale 1)")
  minimal+=("$(First "$work/minimal")")
done

python3 "$here/against_minimal.py" "window start to first frame" "${game[*]}" "${minimal[*]}"
