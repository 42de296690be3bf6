#!/usr/bin/env bash
# How well Velkor2.exe keeps --speed under Wine: at each speed the window plays a short and a
# long replay, and the difference of the two run lengths over the difference of their ticks is
# the time of a tick, with Wine's start-up and the window's close cancelled out. Not a test: it
# only reports.
#
#   bench/windows/wine_speed.sh [VELKOR2_EXE] [SHORT_TICKS] [LONG_TICKS]
# (the exe defaults to the one the ordinary suite cross-builds in build/test)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
exe=${1:-$root/build/test/tests/windows/exe/Velkor2.exe}
short=${2:-120} long=${3:-600}
for tool in Xvfb openbox wine wineboot wineserver; do
  command -v "$tool" >/dev/null || { echo "wine_speed.sh: $tool is not installed" >&2; exit 1; }
done
[[ -f $exe ]] || { echo "wine_speed.sh: no $exe (run the windows.build_exe test first)" >&2; exit 1; }
((short < long)) || { echo "wine_speed.sh: SHORT_TICKS must be fewer than LONG_TICKS" >&2; exit 1; }
exe=$(realpath "$exe")

work=$(mktemp -d /tmp/velkor2-wine-speed.XXXXXX)
failure_dir=$work-failure
source "$root/tests/windows/wine_setup.sh"
start_x_server
start_window_manager
make_prefix
wineserver -p

run_length() {  # SPEED TICKS: the seconds from starting the exe to its exit
  printf 'velkor2-replay 1\n0 keydown 0x0D\n%d close\n' "$2" >"$work/run-$2.replay"
  local start=$EPOCHREALTIME
  (cd "$work" && wine "$exe" --speed "$1" --replay "run-$2.replay") >/dev/null 2>&1 ||
    fail "--speed $1 with $2 ticks failed"
  awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.3f", b - a }'
}

echo "runs of $short and $long ticks in the window, under Wine"
for speed in 30 60 120 240; do
  brief=$(run_length "$speed" "$short")
  full=$(run_length "$speed" "$long")
  awk -v speed="$speed" -v short="$short" -v long="$long" -v brief="$brief" -v full="$full" 'BEGIN {
    rate = (long - short) / (full - brief)
    printf "--speed %4d  %7.1f ticks/s  (%+5.1f%%)  the runs took %.3f s and %.3f s\n", speed,
           rate, 100 * (rate - speed) / speed, brief, full }'
done
