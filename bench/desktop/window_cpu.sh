#!/usr/bin/env bash
# Processor time of the window while the game waits at the start banner: paced to the display
# (the default) against --unpaced, each on a private X server. Not a test: it only reports.
#
#   bench/desktop/window_cpu.sh [PATH/TO/velkor2] [SECONDS]
set -euo pipefail

program=${1:-build/velkor2}
seconds=${2:-10}
if [ ! -x "$program" ]; then
  echo "window_cpu.sh: no program at $program (build the velkor2 target, or give its path)" >&2
  exit 1
fi
command -v Xvfb >/dev/null || { echo "window_cpu.sh: Xvfb is not installed" >&2; exit 1; }

# Xvfb picks a free display and writes its number once it is ready.
display_file=$(mktemp)
# The window's settings and records go to a scratch folder, not the user's.
config=$(mktemp -d)
export XDG_CONFIG_HOME=$config XDG_DATA_HOME=$config/data
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$display_file" >/dev/null 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null || true; rm -rf "$display_file" "$config"' EXIT
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
[ -s "$display_file" ] || { echo "window_cpu.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$display_file")
ticks_per_second=$(getconf CLK_TCK)

# Processor ticks (user + system) the process has used so far.
used() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

measure() {  # LABEL ARGUMENTS...
  local label=$1; shift
  "$program" "$@" &
  local game=$!
  sleep 2  # the window is up and the first frame shown
  local before after
  before=$(used "$game")
  sleep "$seconds"
  after=$(used "$game")
  kill "$game"
  wait "$game" 2>/dev/null || true
  awk -v label="$label" -v used=$((after - before)) -v hz="$ticks_per_second" -v s="$seconds" \
    'BEGIN { printf "%-10s %6.2f s of processor in %d s at the start banner (%5.1f%% of one core)\n",
             label, used / hz, s, 100 * used / hz / s }'
}

measure paced
measure unpaced --unpaced
