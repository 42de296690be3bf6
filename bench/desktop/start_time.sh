#!/usr/bin/env bash
# Window start to first frame: from starting the program to its first picture on the screen
# (the ball drawn), against a minimal GTK window, rounds interleaved on one private X server.
# Prints the medians, their spread and the ratio. Not a test: it only reports.
#
#   bench/desktop/start_time.sh [PATH/TO/velkor2] [ROUNDS]
set -euo pipefail

program=${1:-build/velkor2}
rounds=${2:-7}
if [ ! -x "$program" ]; then
  echo "start_time.sh: no program at $program (build the velkor2 target, or give its path)" >&2
  exit 1
fi
command -v Xvfb >/dev/null || { echo "start_time.sh: Xvfb is not installed" >&2; exit 1; }

here=$(dirname "$0")
work=$(mktemp -d)
server=
trap 'kill $server 2>/dev/null; wait 2>/dev/null || true; rm -rf "$work"' EXIT
cc -O2 -o "$work/probe" "$here/first_frame_probe.c" -lX11
source "$here/private_display.sh"

First() { "$work/probe" "$@" | sed -n 's/^first frame \([0-9.]*\) ms$/\1/p'; }

game=()
minimal=()
for _ in $(seq "$rounds"); do
  game+=("$(First "$program" --scale 1)")
  minimal+=("$(First "$work/minimal")")
done

python3 "$here/against_minimal.py" "window start to first frame" "${game[*]}" "${minimal[*]}"
