#!/usr/bin/env bash
# The time --verify takes over the level-1 route, process start included: CPU (user and system)
# and wall per run, averaged over RUNS runs, against the target of 20 ms of CPU. The same for
# --version gives the share of the process start alone.
#   verify_time.sh PROGRAM SOURCE_DIR [RUNS]   (PROGRAM: velkor2, or the node runner's .js)
set -euo pipefail
program=$1 source=$2 runs=${3:-50}
route=$source/resources/routes/clear-level-1.replay
run=("$program")
[[ $program == *.js ]] && run=(/usr/bin/node "$program")

measure() {  # LABEL ARGUMENTS...
  local label=$1; shift
  local start end cpu_start cpu_end
  cpu_start=$(awk '{print $14 + $15 + $16 + $17}' /proc/$$/stat)
  start=$(date +%s%N)
  for ((i = 0; i < runs; i++)); do "${run[@]}" "$@" >/dev/null; done
  end=$(date +%s%N)
  cpu_end=$(awk '{print $14 + $15 + $16 + $17}' /proc/$$/stat)
  local ticks_per_second
  ticks_per_second=$(getconf CLK_TCK)
  awk -v label="$label" -v wall=$((end - start)) -v cpu=$((cpu_end - cpu_start)) -v runs="$runs" \
    -v hz="$ticks_per_second" 'BEGIN {
      printf "%-26s %6.1f ms CPU, %6.1f ms wall per run\n", label, cpu * 1000 / hz / runs,
        wall / 1e6 / runs }'
}

measure "--version (start alone)" --version
measure "--verify level-1 route" --verify "$route"
echo "target: --verify of a level-1 clear within 20 ms of CPU"
