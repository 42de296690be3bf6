#!/usr/bin/env bash
# Peak memory of a replay whose events all fall due at one tick, played headless: the queue
# takes them from the replay as the loop takes them, so the peak is the replay's own 12 bytes an
# event and not the queue's 40 more.
# Usage: bench/replay/many_events_at_one_tick.sh PROGRAM [EVENTS]   (default 64,000,000)
set -euo pipefail
program=$1
events=${2:-64000000}
{ printf 'velkor2-replay 1\n0 keydown 0x0D\n'; yes '0 command 0' | head -n "$events"; } |
  /usr/bin/time -f '%M' -o /dev/stderr "$program" --headless --replay /dev/stdin 2>&1 >/dev/null |
  tail -n 1 | awk -v events="$events" '{
    printf "%d events at one tick, headless: peak %.0f MB (%.1f bytes an event)\n",
           events, $1 / 1024, $1 * 1024 / events }'
