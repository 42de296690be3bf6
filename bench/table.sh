#!/usr/bin/env bash
# The performance figures in one table: runs each benchmark once (each interleaves its own
# rounds and takes medians) and prints figure | now | target. A figure whose benchmark or
# build is not there reads "(not measured)".
#
#   bench/table.sh BUILD_DIR [WEB_BUILD_DIR] [ROUNDS]
#   (BUILD_DIR configured with the benchmarks; WEB_BUILD_DIR the emscripten build's)
set -uo pipefail

build=${1:?usage: table.sh BUILD_DIR [WEB_BUILD_DIR] [ROUNDS]}
web=${2:-}
rounds=${3:-7}
here=$(dirname "$0")
program=$build/velkor2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The first number after PATTERN in FILE's output, or nothing.
Figure() { [ -f "$1" ] && sed -n "s/.*$2 \([0-9][0-9.]*\).*/\1/p" "$1" | head -n1; }
Row() { printf '| %s | %s | %s |\n' "$1" "${2:-(not measured)}" "$3"; }

if [ -x "$build/bench/render/paint_benchmark" ]; then
  "$build/bench/render/paint_benchmark" --benchmark_repetitions="$rounds" >"$work/paint" 2>/dev/null
fi
if [ -x "$here/start/start_time.sh" ]; then
  bash "$here/start/start_time.sh" "$program" "$rounds" >"$work/start" 2>/dev/null
fi
bash "$here/desktop/start_time.sh" "$program" "$rounds" >"$work/window_start" 2>/dev/null
runner=$web/velkor2.js  # the node runner
if [ -n "$web" ] && [ -f "$runner" ]; then
  bash "$here/web/ticks.sh" "$program" "$runner" 5000 "$rounds" >"$work/web" 2>/dev/null
fi
bash "$here/desktop/key_latency.sh" "$program" 10 >"$work/keys" 2>/dev/null
bash "$here/video/encoder_figures.sh" "$program" "$rounds" >"$work/video" 2>/dev/null

# The start rows are the start benchmark's own: its figure, median (spread) and target.
StartRow() {
  [ -s "$work/start" ] || { Row "$1" "" "$2"; return; }
  grep -F -- "$3" "$work/start" | head -n1 |
    awk -F'|' '{ gsub(/^ +| +$/, "", $2); gsub(/^ +| +$/, "", $3); gsub(/^ +| +$/, "", $5);
                 gsub(/^ +| +$/, "", $4); printf "| %s | %s (%s) | %s |\n", $2, $3, $4, $5 }'
}

echo "| figure | now | target |"
echo "| --- | --- | --- |"
Row "paint ÷ two-frame copy" "$(Figure "$work/paint" 'paint \/ copy')" "≤ 0.5"
StartRow "\`velkor2 --version\` ÷ a C hello" "≤ 5×" "÷ a C hello |"
StartRow "one-tick headless replay" "≤ 10 ms" "one-tick headless replay |"
window_start=$(Figure "$work/window_start" 'window start to first frame:')
Row "window start to first frame" "${window_start:+${window_start}× a minimal GTK window}" \
  "≤ 1.5× a minimal GTK window"
Row "browser build ÷ native ticks a second" "$(Figure "$work/web" 'native ticks a second')" "≥ 0.8"
keys_ratio=$(Figure "$work/keys" 'run medians:')
keys_max=$(Figure "$work/keys" 'at most')
Row "key to frame, median and max of 10 run medians" \
  "${keys_ratio:+${keys_ratio}× a minimal GTK window, max ${keys_max} ms}" \
  "median ≤ 1.3× a minimal GTK window, every run ≤ 17 ms"
Row "WebM ÷ the ffmpeg program at the same settings" \
  "$(Figure "$work/video" 'WebM speed:')" "≥ 1.0"
memory=$(Figure "$work/video" 'peak memory median')
Row "peak memory of an MP4 at scale 4" "${memory:+${memory} MB}" "≤ 400 MB"
