#!/usr/bin/env bash
# Processor time of the window while the game waits at the start banner: paced to the display
# (the default) against --unpaced, each on a private X server. Not a test: it only reports.
#
#   bench/desktop/window_cpu.sh [PATH/TO/velkor2] [SECONDS]
set -euo pipefail

program=${1:-build/velkor2}
seconds=${2:-10}
source "$(dirname "$0")/common.sh"
ticks_per_second=$(getconf CLK_TCK)

# Processor ticks (user + system) the process has used so far.
used() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

measure() {  # LABEL ARGUMENTS...
  local label=$1; shift
  "$program" "$@" &
  shown=$!
  sleep 2  # the window is up and the first frame shown
  local before after
  before=$(used "$shown")
  sleep "$seconds"
  after=$(used "$shown")
  kill "$shown"
  wait "$shown" 2>/dev/null || true
  shown=
  awk -v label="$label" -v used=$((after - before)) -v hz="$ticks_per_second" -v s="$seconds" \
    'BEGIN { printf "%-10s %6.2f s of processor in %d s at the start banner (%5.1f%% of one core)\n",
             label, used / hz, s, 100 * used / hz / s }'
}

measure paced
measure unpaced --unpaced
