#!/usr/bin/env bash
# Key-to-frame latency of the paced window, from outside: an arrow key pressed through XTest,
# the window's picture polled until the ball has moved; min, median and max over the presses.
# Each poll reads the whole window, so the figures include up to one read (about a
# millisecond). Not a test: it only reports.
#
#   bench/desktop/key_latency.sh [PATH/TO/velkor2] [PRESSES] [VELKOR2 OPTIONS...]
set -euo pipefail

program=${1:-build/velkor2}
presses=${2:-60}
shift $(( $# > 2 ? 2 : $# ))
if [ ! -x "$program" ]; then
  echo "key_latency.sh: no program at $program (build the velkor2 target, or give its path)" >&2
  exit 1
fi
command -v Xvfb >/dev/null || { echo "key_latency.sh: Xvfb is not installed" >&2; exit 1; }

work=$(mktemp -d)
cc -O2 -o "$work/probe" "$(dirname "$0")/key_press_probe.c" -lX11 -lXtst

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
server=$!
trap 'kill $game $server 2>/dev/null; wait 2>/dev/null || true; rm -rf "$work"' EXIT
game=
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "key_latency.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$work/display")
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data

"$program" --scale 1 "$@" &
game=$!
window=
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --name '^Velkor2$' 2>/dev/null | head -n1) && [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "key_latency.sh: no window" >&2; exit 1; }
xdotool windowfocus --sync "$window"
xdotool key Return  # a run starts: the arrows steer
sleep 1
"$work/probe" "$window" "$presses"
