#!/usr/bin/env bash
# Ticks a second of the browser build (the node runner) against the native program: the same
# long headless replay, painting every tick, in rounds that interleave the two; each side's
# start-up (a one-tick replay, in the same round) is taken off. Time is the processor time the
# run used (user and system), which a machine busy with other work leaves nearly alone.
# Prints the medians, their spread and the ratio. Then the same for the steady state: the ticks
# between a run of TICKS and one of three times as many, which takes off both the start-up and
# the engine's compiling of the hot code as it warms up. Not a test: it only reports.
#
#   bench/web/ticks.sh NATIVE_PROGRAM NODE_RUNNER.js [TICKS] [ROUNDS]
set -euo pipefail

native=${1:?usage: ticks.sh NATIVE_PROGRAM NODE_RUNNER.js [TICKS] [ROUNDS]}
runner=${2:?usage: ticks.sh NATIVE_PROGRAM NODE_RUNNER.js [TICKS] [ROUNDS]}
ticks=${3:-10000}
rounds=${4:-7}
[ -x "$native" ] || { echo "ticks.sh: no program at $native" >&2; exit 1; }
[ -f "$runner" ] || { echo "ticks.sh: no node runner at $runner" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A new run every 50 ticks, started at once, so that every tick moves and paints.
Replay() {  # TICKS
  echo "velkor2-replay 1"
  for ((t = 0; t < $1; t += 50)); do
    echo "$t command 40002"
    echo "$((t + 1)) keydown 13"
    echo "$((t + 2)) keyup 13"
  done
  echo "$1 command 40001"
}
Replay "$ticks" >"$work/long.replay"
Replay $((3 * ticks)) >"$work/triple.replay"
printf 'velkor2-replay 1\n1 command 40001\n' >"$work/short.replay"

TIMEFORMAT='%3U %3S'
run() {  # SIDE REPLAY: seconds of processor time taken
  local times
  if [ "$1" = native ]; then
    times=$({ time "$native" --headless --replay "$2" >/dev/null; } 2>&1)
  else
    times=$({ time /usr/bin/node "$runner" --headless --replay "$2" >/dev/null; } 2>&1)
  fi
  awk '{ print $1 + $2 }' <<<"$times"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: >"$work/native" && : >"$work/node" && : >"$work/native.steady" && : >"$work/node.steady"
for ((round = 0; round < rounds; ++round)); do
  for side in native node; do
    long=$(run $side "$work/long.replay")
    short=$(run $side "$work/short.replay")
    triple=$(run $side "$work/triple.replay")
    awk -v n="$ticks" -v l="$long" -v s="$short" 'BEGIN { print n / (l - s) }' >>"$work/$side"
    awk -v n="$ticks" -v l="$long" -v t="$triple" 'BEGIN { print 2 * n / (t - l) }' \
      >>"$work/$side.steady"
  done
done
spread() { sort -g "$1" | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%.0f-%.0f", lo, hi }'; }
Report() {  # SUFFIX WHAT RATIO_FORMAT: the two sides' medians, spreads and ratio
  local native_rate node_rate
  native_rate=$(median <"$work/native$1")
  node_rate=$(median <"$work/node$1")
  printf 'native %.0f ticks/s (%s), browser build %.0f ticks/s (%s), %d rounds of %s\n' \
    "$native_rate" "$(spread "$work/native$1")" "$node_rate" "$(spread "$work/node$1")" \
    "$rounds" "$2"
  awk -v a="$node_rate" -v b="$native_rate" -v what="$3" 'BEGIN { printf what, a / b }'
}
Report "" "$ticks ticks" 'browser build / native ticks a second %.2f (target: at least 0.8)\n'
Report .steady "the ticks from $ticks to $((3 * ticks))" 'steady state: browser build / native %.2f\n'
