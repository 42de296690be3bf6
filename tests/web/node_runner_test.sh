#!/usr/bin/env bash
# The headless runner under node against the native program: every replay the suite traces
# gives the same trace byte for byte, the same --verify results and the same share link, and
# every command line the same status and messages.
# Usage: node_runner_test.sh NATIVE_PROGRAM NODE_RUNNER.js SOURCE_DIR
set -uo pipefail
native=$1 runner=$2 source=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# Runs one command line both ways from the source folder; the outputs land in $scratch/{native,node}.
compare() {  # NAME ARGS... (the word TRACE stands for each side's own trace file)
  local name=$1; shift
  for side in native node; do
    mkdir -p "$scratch/$side"
    local args=("${@//TRACE/$scratch/$side/trace.jsonl}")
    if [ $side = native ]; then
      (cd "$source" && "$native" "${args[@]}") >"$scratch/$side/out" 2>"$scratch/$side/err"
    else
      (cd "$source" && /usr/bin/node "$runner" "${args[@]}") >"$scratch/$side/out" 2>"$scratch/$side/err"
    fi
    echo $? >"$scratch/$side/status"
  done
  for file in status out err trace.jsonl; do
    if [ -e "$scratch/native/$file" ] || [ -e "$scratch/node/$file" ]; then
      if ! cmp -s "$scratch/native/$file" "$scratch/node/$file"; then
        echo "FAIL $name: $file differs"
        diff <(head -c 2000 "$scratch/native/$file") <(head -c 2000 "$scratch/node/$file") | head -8
        failures=$((failures + 1))
      fi
    fi
  done
  rm -rf "$scratch/native" "$scratch/node"
}

replays=$(cd "$source" && git ls-files 'tests/*.replay' 2>/dev/null || find tests -name '*.replay')
[ -n "$replays" ] || { echo "FAIL: no replays found under $source/tests"; exit 1; }
count=0
for replay in $replays; do
  compare "$replay" --headless --replay "$replay" --trace TRACE
  compare "$replay verified" --verify "$replay"
  compare "$replay linked" --share-link "$replay"
  count=$((count + 1))
done
compare "trace to standard output" --headless --replay tests/game/examples/start-and-climb.replay --trace -
compare --version --version
compare --help --help
compare "unknown option" --headless --bogus
compare "no replay" --headless
compare "missing replay" --headless --replay tests/no-such.replay
compare "trace in a missing folder" --headless --replay tests/game/examples/start-and-climb.replay --trace "$scratch/missing/trace.jsonl"
compare "trace and recording alike" --record x --trace x

# Outputs get the usual permissions, and a stop signal ends a run as on Linux: one line, 128 plus
# its number, nothing left behind.
fail() { echo "FAIL $1"; failures=$((failures + 1)); }
mkdir "$scratch/outputs"
(cd "$source" && umask 022 && /usr/bin/node "$runner" --headless \
  --replay tests/game/examples/start-and-climb.replay --trace "$scratch/outputs/trace.jsonl")
mode=$(stat -c %a "$scratch/outputs/trace.jsonl")
[ "$mode" = 644 ] || fail "the trace's mode is $mode, not 644 (umask 022)"
printf 'velkor2-replay 1\n0 keydown 13\n100000000 close\n' >"$scratch/long.replay"
for signal in INT TERM; do
  rm -f "$scratch/outputs/"*
  /usr/bin/node "$runner" --headless --replay "$scratch/long.replay" \
    --trace "$scratch/outputs/long.jsonl" 2>"$scratch/err" &
  run=$!
  trap 'kill $run 2>/dev/null; rm -rf "$scratch"' EXIT
  # The run is under way once its output is open; the deadline only catches a hang.
  deadline=$((SECONDS + 60))
  until compgen -G "$scratch/outputs/long.jsonl.partial-*" >/dev/null || ((SECONDS > deadline)); do
    sleep 0.01
  done
  kill -$signal $run
  status=0
  wait $run || status=$?
  expected=$((128 + $(kill -l $signal)))
  [ $status = $expected ] || fail "SIG$signal: exit status $status, not $expected"
  [ "$(cat "$scratch/err")" = "velkor2: interrupted by SIG$signal" ] ||
    fail "SIG$signal: said '$(head -c 300 "$scratch/err")'"
  [ -z "$(ls "$scratch/outputs")" ] || fail "SIG$signal: left $(ls "$scratch/outputs")"
done

echo "$count replays traced, verified and linked and 8 command lines compared, $failures differences"
[ $failures -eq 0 ]
