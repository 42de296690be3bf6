#!/usr/bin/env bash
# Where a key's way to the screen goes, press by press: the probe's press and seen times and the
# window's paints (a preloaded shim) share the monotonic clock, so each press is joined to the
# first paint begun after it: press to key read (the X server sending the key, the window's
# loop waking to read it), key read to present begun (the wait for the tick, the game and its
# GDI paint), present begun to paint begun (finding and sending what changed), paint begun to
# drawn (the client's draw and the requests it queues), drawn to seen (the X server taking them
# in, and the probe's poll); for all presses, then apart for the paints that sent at most and
# more than the median's pixels. With PERF_SERVER=FILE the X server is also recorded with perf
# while the keys are pressed, and its busiest symbols are printed. Not a test: it only reports.
#
#   bench/desktop/present_split.sh [PATH/TO/velkor2] [RUNS] [PRESSES] [VELKOR2 OPTIONS...]
set -euo pipefail

program=${1:-build/velkor2}
runs=${2:-5}
presses=${3:-30}
shift $(( $# > 3 ? 3 : $# ))
source "$(dirname "$0")/common.sh"
BuildPressProbeAndPaintShim

recorder=
for run in $(seq "$runs"); do
  VELKOR2_PRESENT_TIMES=$work/paints.$run VELKOR2_PRESENT_STARTS=1 \
    LD_PRELOAD=$work/present_times.so "$program" --scale 1 "$@" &
  shown=$!
  window=$(WaitForWindow Velkor2)
  xdotool windowfocus --sync "$window"
  xdotool key Return  # the run starts: the course scrolls, a paint each tick
  sleep 1
  if [ -n "${PERF_SERVER:-}" ]; then
    perf record -q -g -o "$PERF_SERVER.$run" -p "$server" 2>/dev/null &
    recorder=$!
  fi
  VELKOR2_PRESS_TIMES=$work/presses.$run "$work/probe" "$window" "$presses" >/dev/null
  if [ -n "$recorder" ]; then kill -INT "$recorder"; wait "$recorder" || true; recorder=; fi
  kill "$shown"
  wait "$shown" 2>/dev/null || true
  shown=
done

python3 - "$work" "$runs" <<'PY'
import statistics
import sys

work, runs = sys.argv[1], int(sys.argv[2])
names = ["press to key read", "key read to present begun", "present begun to paint begun",
         "paint begun to drawn", "drawn to seen", "press to seen"]
joined = []
unjoined = 0
for run in range(1, runs + 1):
    paints = [tuple(map(int, line.split())) for line in open(f"{work}/paints.{run}")]
    for line in open(f"{work}/presses.{run}"):
        pressed, seen = map(int, line.split())
        paint = next((p for p in paints if p[2] >= pressed), None)
        if paint is None or paint[3] > seen:
            unjoined += 1
            continue
        joined.append((pressed, seen) + paint)
def at(values, fraction):
    return values[min(len(values) - 1, int(fraction * len(values)))]
sent = sorted(press[-1] for press in joined)
# A frame whose course moved changes more cells (the walls' and blocks' edges) than one where
# only the ball, the blocks and the clock did.
middle = statistics.median(sent) if sent else 0
groups = {"all presses": joined,
          f"at most {middle:.0f} pixels sent": [p for p in joined if p[-1] <= middle],
          f"more than {middle:.0f} pixels sent": [p for p in joined if p[-1] > middle]}
for group, presses in groups.items():
    parts = {name: [] for name in names}
    for pressed, seen, read, presented, begun, drawn, _ in presses:
        # A key read before the press is an earlier one: this press was read with its paint.
        if read >= pressed:
            parts["press to key read"].append(read - pressed)
            parts["key read to present begun"].append(presented - read)
        parts["present begun to paint begun"].append(begun - presented)
        parts["paint begun to drawn"].append(drawn - begun)
        parts["drawn to seen"].append(seen - drawn)
        parts["press to seen"].append(seen - pressed)
    print(f"{group} ({len(presses)}):")
    for name, values in parts.items():
        values.sort()
        if values:
            print(f"  {name}: median {statistics.median(values) / 1000:.2f} ms, 10% "
                  f"{at(values, 0.1) / 1000:.2f}, 90% {at(values, 0.9) / 1000:.2f}")
if sent:
    print(f"pixels sent a paint: median {middle:.0f}, 10% {at(sent, 0.1)}, 90% {at(sent, 0.9)}, "
          f"most {sent[-1]}")
print(f"{len(joined)} presses joined to their paint, {unjoined} not (seen before the paint "
      "that followed them was drawn: a paint the shim did not see)")
PY
if [ -n "${PERF_SERVER:-}" ]; then
  for run in $(seq "$runs"); do
    echo "X server, run $run:"
    perf report -q -i "$PERF_SERVER.$run" --no-children -g none --sort dso 2>/dev/null |
      grep -v '^$' | head -8
    perf report -q -i "$PERF_SERVER.$run" --no-children -g none --sort symbol 2>/dev/null |
      grep -v '^$' | grep -v '0x0000' | head -8
  done
fi
