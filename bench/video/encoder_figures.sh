#!/usr/bin/env bash
# Two figures of the video encoder, rounds interleaved, medians with their spread:
#  - the peak memory (max RSS) of a run written as an MP4 at --video-scale 4;
#  - WebM encoding speed against the ffmpeg program at the same settings on the same frames
#    (velkor2's encoding time is its --video run less the same run without a video; ffmpeg
#    reads the frames raw, so neither decodes pictures).
# Installs the ffmpeg program (bench/video/packages.txt) when it is missing. Not a test: it
# only reports.
#
#   bench/video/encoder_figures.sh [PATH/TO/velkor2] [ROUNDS]
set -euo pipefail

program=${1:-build/velkor2}
rounds=${2:-7}
if [ ! -x "$program" ]; then
  echo "encoder_figures.sh: no program at $program (build the velkor2 target, or give its path)" >&2
  exit 1
fi
here=$(dirname "$0")
if ! command -v ffmpeg >/dev/null; then
  apt-get -o DPkg::Lock::Timeout=900 install -y $(grep -v '^#' "$here/packages.txt") >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Ten seconds of play: a run started, steered up, and a shot of every tick for ffmpeg's frames.
{
  echo "velkor2-replay 1"
  echo "0 keydown 13"
  echo "5 keydown 0x26"
  for tick in $(seq 0 599); do echo "$tick shot"; done
  echo "600 keyup 0x26"
} | sort -n -s -k1,1 >"$work/run.replay"
# Memory does not grow with the length of the run: two seconds show the peak.
printf 'velkor2-replay 1\n0 keydown 13\n5 keydown 0x26\n120 keyup 0x26\n' >"$work/short.replay"
mkdir "$work/shots"
"$program" --headless --replay "$work/run.replay" --shots "$work/shots"
ffmpeg -loglevel error -framerate 60 -i "$work/shots/shot-%04d.png" -f rawvideo -pix_fmt bgr0 \
  "$work/frames.raw"
frames=$(find "$work/shots" -name 'shot-*.png' | wc -l)

Seconds() { /usr/bin/time -f %e "$@" 2>&1 >/dev/null | tail -n1; }
PeakMegabytes() {
  /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n1 | awk '{printf "%.0f", $1 / 1024}'
}

memory=()
ours=()
theirs=()
for _ in $(seq "$rounds"); do
  memory+=("$(PeakMegabytes "$program" --headless --replay "$work/short.replay" \
    --video "$work/big.mp4" --video-scale 4 --video-hold 0)")
  plain=$(Seconds "$program" --headless --replay "$work/run.replay")
  with_video=$(Seconds "$program" --headless --replay "$work/run.replay" --video "$work/ours.webm" \
    --video-hold 0)
  ours+=("$(python3 -c "print(max($with_video - $plain, 0.001))")")
  theirs+=("$(Seconds ffmpeg -loglevel error -y -f rawvideo -pix_fmt bgr0 -s 460x660 -r 60 \
    -i "$work/frames.raw" -c:v libvpx-vp9 -pix_fmt yuv420p -deadline realtime -cpu-used 6 \
    -row-mt 1 -crf 30 -b:v 0 -threads 4 "$work/theirs.webm")")
done

python3 - "$frames" "${memory[*]}" "${ours[*]}" "${theirs[*]}" <<'PY'
import statistics, sys
frames = int(sys.argv[1])
memory = [float(x) for x in sys.argv[2].split()]
ours = [float(x) for x in sys.argv[3].split()]
theirs = [float(x) for x in sys.argv[4].split()]
print(f"MP4 at scale 4: peak memory median {statistics.median(memory):.0f} MB "
      f"({min(memory):.0f}-{max(memory):.0f})")
speeds = [t / o for o, t in zip(ours, theirs)]
print(f"WebM of {frames} frames: velkor2 {statistics.median(ours):.2f} s "
      f"({min(ours):.2f}-{max(ours):.2f}), ffmpeg {statistics.median(theirs):.2f} s "
      f"({min(theirs):.2f}-{max(theirs):.2f})")
print(f"WebM speed: {statistics.median(speeds):.2f}x the ffmpeg program "
      f"({min(speeds):.2f}-{max(speeds):.2f})")
PY
