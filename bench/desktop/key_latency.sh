#!/usr/bin/env bash
# Key-to-frame latency of the paced window against a minimal GTK window, from outside: an
# arrow key pressed through XTest, the window's picture polled until the ball (or the square)
# has moved. Each run starts the program afresh, so the phase of its ticks against the frame
# clock differs from run to run; the runs of the two programs alternate. Prints each run's
# median, then the median and max of the run medians and their ratio. Each poll reads a
# band of rows around the ball, so the figures include up to one short read. Not a test: it only
# reports.
#
#   bench/desktop/key_latency.sh [PATH/TO/velkor2] [RUNS] [PRESSES] [VELKOR2 OPTIONS...]
set -euo pipefail

program=${1:-build/velkor2}
runs=${2:-10}
presses=${3:-30}
shift $(( $# > 3 ? 3 : $# ))
source "$(dirname "$0")/common.sh"
BuildMinimalWindow
cc -O2 -o "$work/probe" "$here/key_press_probe.c" -lX11 -lXtst

# One run: start the window, wait for it, focus it, then the probe's presses; the run's median.
Run() {
  local title=$1
  shift
  "$@" &
  shown=$!
  local window
  window=$(WaitForWindow "$title")
  xdotool windowfocus --sync "$window"
  xdotool key Return  # the game's run starts: the arrows steer
  sleep 1
  "$work/probe" "$window" "$presses" | sed -n 's/.*median \([0-9.]*\) ms.*/\1/p'
  kill "$shown"
  wait "$shown" 2>/dev/null || true
  shown=
}

game_medians=()
minimal_medians=()
for run in $(seq "$runs"); do
  if (( run % 2 )); then
    game_medians+=("$(Run Velkor2 "$program" --scale 1 "$@")")
    minimal_medians+=("$(Run Minimal "$work/minimal")")
  else
    minimal_medians+=("$(Run Minimal "$work/minimal")")
    game_medians+=("$(Run Velkor2 "$program" --scale 1 "$@")")
  fi
done

python3 "$here/against_minimal.py" "key to frame, median of the run medians" \
  "${game_medians[*]}" "${minimal_medians[*]}"
