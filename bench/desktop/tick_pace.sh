#!/usr/bin/env bash
# The pace of the window's picture while keys are pressed: the intervals between the paints the
# window draws (one a tick), noted by a preloaded shim, over RUNS fresh starts of PRESSES key
# presses each (key_press_probe's). A key may move its tick within the tick's slot, so the
# intervals around it spread; this shows how far, and whether ticks ever come in a run or
# stall. It also counts the slots of the tick schedule (1/speed each) that got no paint or two:
# a late wake-up that pushes a tick out of its slot. The schedule's phase is not seen from
# outside, so each two seconds of a run are laid on the grid of slots that fits them best (a
# stall restarts the schedule at another phase). Not a test: it only reports.
#
#   bench/desktop/tick_pace.sh [PATH/TO/velkor2] [RUNS] [PRESSES] [VELKOR2 OPTIONS...]
set -euo pipefail

program=${1:-build/velkor2}
runs=${2:-3}
presses=${3:-30}
shift $(( $# > 3 ? 3 : $# ))
speed=60
for ((i = 1; i < $#; ++i)); do [ "${!i}" = --speed ] && j=$((i + 1)) && speed=${!j}; done
source "$(dirname "$0")/common.sh"
BuildPressProbeAndPaintShim

for run in $(seq "$runs"); do
  VELKOR2_PRESENT_TIMES=$work/times.$run LD_PRELOAD=$work/present_times.so \
    "$program" --scale 1 "$@" &
  shown=$!
  window=$(WaitForWindow Velkor2)
  xdotool windowfocus --sync "$window"
  xdotool key Return  # the run starts: the course scrolls, a paint each tick
  sleep 1
  : >"$work/times.$run"  # the start and the banner are not the pace of play
  "$work/probe" "$window" "$presses" >/dev/null
  kill "$shown"
  wait "$shown" 2>/dev/null || true
  shown=
done

python3 - "$speed" "$work"/times.* <<'PY'
import statistics
import sys

period = 1e6 / int(sys.argv[1])
intervals = []
slots = empty = doubled = 0


def Misfits(chunk, phase):
    """Slots without a paint and paints beyond a slot's first, on the grid at phase."""
    taken = [int((t - phase) // period) for t in chunk]
    extra = len(taken) - len(set(taken))
    return taken[-1] - taken[0] + 1 - len(set(taken)), extra, taken[-1] - taken[0] + 1


for path in sys.argv[2:]:
    times = [int(line) for line in open(path)]
    intervals += [(b - a) / 1000 for a, b in zip(times, times[1:])]
    for start in range(0, len(times), 120):
        chunk = times[start:start + 120]
        if len(chunk) < 2:
            continue
        fits = [Misfits(chunk, phase * period / 200) for phase in range(200)]
        none, two, count = min(fits, key=lambda fit: fit[0] + fit[1])
        slots, empty, doubled = slots + count, empty + none, doubled + two
intervals.sort()
def at(fraction):
    return intervals[min(len(intervals) - 1, int(fraction * len(intervals)))]
median = statistics.median(intervals)
print(f"{len(intervals)} intervals between paints: median {median:.1f} ms, 5% {at(0.05):.1f}, "
      f"95% {at(0.95):.1f}, min {intervals[0]:.1f}, max {intervals[-1]:.1f}; under half the "
      f"median {sum(i < median / 2 for i in intervals)}, over one and a half "
      f"{sum(i > median * 1.5 for i in intervals)}")
print(f"{slots} slots of the schedule: {empty} without a paint, {doubled} paints beyond one "
      f"in a slot")
PY
