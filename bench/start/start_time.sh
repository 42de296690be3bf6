#!/usr/bin/env bash
# How fast the program starts: `velkor2 --version` against a C hello compiled here, a one-tick
# headless replay, the instructions each runs, and the shared libraries each program maps at
# start (a helper's only when the run needs it). Interleaved rounds, medians and the spread over
# ROUNDS rounds of RUNS runs.
#   start_time.sh PROGRAM [ROUNDS] [RUNS]   (PROGRAM: the build's or the installed velkor2)
set -euo pipefail
program=$1 rounds=${2:-7} runs=${3:-20}
work=$(mktemp -d /tmp/velkor2-start.XXXXXX)
trap 'rm -rf "$work"' EXIT

printf '#include <stdio.h>\nint main(void) { puts("hello"); return 0; }\n' >"$work/hello.c"
cc -O2 -o "$work/hello" "$work/hello.c"
printf 'velkor2-replay 1\n1 close\n' >"$work/one-tick.replay"

measure() {  # "WALL CPU": ms per run of ARGUMENTS... over $runs runs; CPU is user + system
  local start end
  start=$(date +%s%N)
  for ((i = 0; i < runs; i++)); do "$@" >/dev/null; done
  end=$(date +%s%N)
  # The second line of `times` is what the children took, user then system.
  # (Into a file: a pipe would run it in a fresh process, with nothing counted yet.)
  times >"$work/times"
  sed -n 2p "$work/times" | tr 'ms' '  ' | awk -v ns=$((end - start)) -v runs="$runs" '
    { printf "%.3f %.3f", ns / 1e6 / runs, ($1 * 60 + $2 + $3 * 60 + $4) * 1000 / runs }'
}

hello=() version=() ratio=() one_tick=() one_tick_cpu=()
for ((round = 0; round < rounds; round++)); do
  read -r h _ <<<"$(measure "$work/hello")"
  read -r v _ <<<"$(measure "$program" --version)"
  read -r t t_cpu <<<"$(measure "$program" --headless --replay "$work/one-tick.replay")"
  hello+=("$h") version+=("$v") one_tick+=("$t") one_tick_cpu+=("$t_cpu")
  ratio+=("$(awk -v v="$v" -v h="$h" 'BEGIN { printf "%.2f", v / h }')")
done

row() {  # FIGURE UNIT TARGET VALUES...
  local figure=$1 unit=$2 target=$3; shift 3
  printf '%s\n' "$@" | sort -g | awk -v figure="$figure" -v unit="$unit" -v target="$target" '
    { value[NR] = $1 }
    END { printf "| %s | %.2f%s | %.2f–%.2f | %s |\n", figure, value[int((NR + 1) / 2)], unit,
          value[1], value[NR], target }'
}

# What the dynamic loader maps before main: the program's own needs, not a run's.
libraries() {
  LD_TRACE_LOADED_OBJECTS=1 "$1" | grep -c '=>\|ld-linux' || true
}
gui_libraries() {
  LD_TRACE_LOADED_OBJECTS=1 "$1" | grep -cE 'lib(gtk|gdk|SDL2|av(codec|format|util)|swscale)' || true
}

echo "start of $program: $rounds interleaved rounds of $runs runs each"
echo "| figure | median | spread | target |"
echo "| --- | --- | --- | --- |"
row "C hello" " ms" "" "${hello[@]}"
row "\`velkor2 --version\`" " ms" "" "${version[@]}"
row "\`velkor2 --version\` ÷ a C hello" "×" "≤ 5×" "${ratio[@]}"
row "one-tick headless replay" " ms" "≤ 10 ms" "${one_tick[@]}"
row "one-tick headless replay, CPU" " ms" "" "${one_tick_cpu[@]}"
# Instructions run, which unlike the times do not depend on the machine's load.
instructions() {  # ARGUMENTS...
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p' | awk '{ printf "%.2f M", $1 / 1e6 }'
}
if command -v valgrind >/dev/null; then
  echo "| \`velkor2 --version\`, instructions | $(instructions "$program" --version) | (callgrind) | |"
  echo "| one-tick headless replay, instructions | $(instructions "$program" --headless --replay "$work/one-tick.replay") | (callgrind) | |"
fi
folder=$(dirname "$(readlink -f "$program")")
for helper in "$program" "$folder/../libexec/velkor2/velkor2-video" "$folder/velkor2-video" \
  "$folder/../libexec/velkor2/velkor2-window" "$folder/velkor2-window"; do
  [[ -x $helper ]] || continue
  echo "| libraries $(basename "$helper") maps | $(libraries "$helper") | GTK, SDL, FFmpeg: $(gui_libraries "$helper") | |"
done
