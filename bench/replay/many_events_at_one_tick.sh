#!/usr/bin/env bash
# Peak memory of a replay whose events all fall due at one tick: played headless, in the window
# with --record (on a private X server) and, given its path, by the node runner and in the page
# of the dist/ folder beside it (headless Chromium; the peak of the page's renderer process). Headless, the
# queue takes them from the replay as the loop takes them, so the peak is the replay's own 12
# bytes an event and not the queue's 40 more. The window lets each event of the replay go once
# played and writes the recording as it grows; only the events of the tick under way wait in
# it, so the peak there is near headless too. Not a test: it only reports.
#
#   bench/replay/many_events_at_one_tick.sh PROGRAM [EVENTS] [NODE_RUNNER.js]
#
# EVENTS (default 64,000,000, the most a replay holds) counts Enter and the commands after it
# that do nothing.
set -euo pipefail

usage='usage: many_events_at_one_tick.sh PROGRAM [EVENTS] [NODE_RUNNER.js]'
program=${1:?$usage}
events=${2:-64000000}
runner=${3:-}
[ -z "$runner" ] || [ -f "$runner" ] ||
  { echo "many_events_at_one_tick.sh: no node runner at $runner" >&2; exit 1; }
for tool in xdotool xwd; do
  command -v $tool >/dev/null || { echo "many_events_at_one_tick.sh: no $tool" >&2; exit 1; }
done

# $work, and a private X server on $DISPLAY with the settings and records in $work.
source "$(dirname "$0")/../desktop/common.sh"
timer=''
# The game runs under time, which passes no signal on.
child_of() {
  local children
  children=$(cat "/proc/$1/task/$1/children") || true
  echo "${children%% *}"
}
stop_game() { kill "-$1" "$(child_of "$timer")" 2>/dev/null || true; }
# In place of common.sh's ending, whose wait would wait for time, and time for the game.
ending() {
  [ -z "$timer" ] || stop_game KILL
  kill "$server" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap ending EXIT

{ printf 'velkor2-replay 1\n0 keydown 0x0D\n'; head -n $((events - 1)) < <(yes '0 command 0'); } \
  >"$work/run.replay"

# Runs a child under time in the background, so that a signal to this script ends it too.
start() {  # COMMAND...
  /usr/bin/time -f %M -o "$work/peak" "$@" >/dev/null 2>"$work/err" &
  timer=$!
}
finish() {  # HOW: its peak, once it has ended well
  local status=0
  wait "$timer" || status=$?
  timer=
  if [ $status != 0 ]; then
    echo "many_events_at_one_tick.sh: the run $1 ended with status $status:" >&2
    head -c 2000 "$work/err" >&2
    exit 1
  fi
  report "$1"
}
report() {  # HOW: the peak in kB in $work/peak
  awk -v events="$events" -v how="$1" 'END {
    printf "%d events at one tick, %s: peak %.0f MB (%.1f bytes an event)\n",
           events, how, $1 / 1024, $1 * 1024 / events }' "$work/peak"
}

start "$program" --headless --replay "$work/run.replay"
finish headless

start "$program" --scale 1 --replay "$work/run.replay" --record "$work/recorded.replay"
# The window shows once the replay is read; loading millions of events takes seconds.
window=$(WaitForWindow Velkor2 600)
# The picture stands still while the game takes the events due at the first tick; once it has
# changed twice running, ticks pass, so every event has been taken.
picture() { xwd -silent -id "$window" 2>/dev/null | md5sum; }
last=$(picture) changes=0
ran_on() {
  local now
  now=$(picture)
  if [ "$now" != "$last" ]; then changes=$((changes + 1)); else changes=0; fi
  last=$now
  [ $changes -ge 2 ]
}
Await 600 0.2 ran_on ||
  { echo "many_events_at_one_tick.sh: the window did not run on in 600 s" >&2; exit 1; }
# As the close box: the recording is written, with the close as its last event.
stop_game TERM
finish "in the window with --record"
recorded=$(grep -c -v '^#' "$work/recorded.replay" || true)
if [ "$recorded" != $((events + 2)) ]; then
  echo "many_events_at_one_tick.sh: the recording holds $((recorded - 1)) events, not" \
    "the $events replayed and the close" >&2
  exit 1
fi

if [ -n "$runner" ]; then
  start /usr/bin/node "$runner" --headless --replay "$work/run.replay"
  finish "by the node runner"
  page_peak=$(/usr/bin/python3 "$(dirname "$0")/page_peak.py" "$(dirname "$runner")/dist" \
    "$work/run.replay")
  echo "$page_peak" >"$work/peak"
  report "in the page"
fi
