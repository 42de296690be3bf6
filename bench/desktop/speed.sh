#!/usr/bin/env bash
# How long a replay of N ticks takes in the paced window at each --speed, against N/speed: the
# fixed game speed, measured from outside on a private X server. Not a test: it only reports.
#
#   bench/desktop/speed.sh [PATH/TO/velkor2] [TICKS]
set -euo pipefail

program=${1:-build/velkor2}
ticks=${2:-600}
screen=1600x1500x24
source "$(dirname "$0")/common.sh"

# A run started at once, steered up and down, then Quit after the last tick.
{
  echo "velkor2-replay 1"
  echo "0 keydown 13"
  echo "10 keydown 38"
  echo "40 keyup 38"
  echo "$ticks command 40001"
} >"$work/run.replay"

# The window's start-up, timed alone with a replay that quits at once.
printf 'velkor2-replay 1\n0 command 40001\n' >"$work/quit.replay"
now() { date +%s.%N; }
start=$(now); "$program" --replay "$work/quit.replay"; startup=$(awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }')

printf '%d ticks; start-up and close alone take %.3f s, taken off below\n' "$ticks" "$startup"
for speed in 30 60 120 240 1000; do
  start=$(now)
  "$program" --speed "$speed" --replay "$work/run.replay"
  taken=$(awk -v a="$start" -v b="$(now)" -v s="$startup" 'BEGIN { print b - a - s }')
  awk -v n="$ticks" -v speed="$speed" -v taken="$taken" 'BEGIN {
    expected = n / speed
    printf "--speed %4d  %7.3f s for %.3f s expected  (%+5.1f%%)\n", speed, taken, expected,
           100 * (taken - expected) / expected }'
done
