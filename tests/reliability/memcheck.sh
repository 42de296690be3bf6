#!/usr/bin/env bash
# valgrind memcheck over a headless run through a stage clear, crashes and a Reset, with shots
# and a trace: no error, nothing lost, nothing of ours left reachable.
# Usage: memcheck.sh VALGRIND VELKOR2 REPLAY_DIR SUPPRESSIONS
set -euo pipefail
valgrind=$1 program=$2 replays=$3 suppressions=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
{ cat "$replays/stage-clear.replay"; tail -n +2 "$replays/after-clear.replay"; } >"$work/run.replay"
mkdir "$work/shots"

if ! "$valgrind" --error-exitcode=99 --leak-check=full --show-leak-kinds=all \
    --errors-for-leak-kinds=all --num-callers=40 --suppressions="$suppressions" --log-file="$work/memcheck.log" \
    "$program" --headless --replay "$work/run.replay" --shots "$work/shots" \
    --trace "$work/trace.jsonl"; then
  cat "$work/memcheck.log"
  echo "memcheck: errors or leaks, see above" >&2
  exit 1
fi
sed -n 's/^==[0-9]*== *//; /ERROR SUMMARY\|lost:\|reachable:\|suppressed:/p' "$work/memcheck.log"

shots=$(ls "$work/shots" | wc -l)
paints=$(grep -c '"ev":"paint"' "$work/trace.jsonl")
echo "memcheck: $paints paints, $shots shots"
if [ "$shots" -ne 7 ]; then
  echo "memcheck: $shots shots written, 7 expected" >&2
  exit 1
fi
