#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each one for a while on a copy of its corpus.
# Fails on any crash, leak, sanitizer report or broken game invariant.
# Usage: fuzz/run.sh [BUILD_DIR [SECONDS_PER_TARGET]]   (defaults: build-fuzz, 25)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build-fuzz}")
seconds=${2:-25}

cmake -S "$root" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVELKOR2_FUZZ=ON -DVELKOR2_WERROR=ON -DVELKOR2_TESTS=OFF -DVELKOR2_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target replay_parser_fuzz event_stream_fuzz \
  replay_parser_corpus event_stream_corpus

# The corpus seeded in the build (the test replays and what fuzz/corpus/ keeps) stays as it is:
# what the fuzzer finds goes to a scratch copy.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts=$build/fuzz-artifacts
mkdir -p "$artifacts"
status=0
for target in replay_parser event_stream; do
  cp -r "$build/fuzz/corpus/$target" "$work/$target"
  log=$build/fuzz-$target.log
  if (cd "$work" && "$build/fuzz/${target}_fuzz" -max_total_time="$seconds" -max_len=4096 \
        -timeout=60 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$artifacts/$target-" "$work/$target") >"$log" 2>&1; then
    echo "fuzz $target: $(grep -m1 '^stat::number_of_executed_units' "$log" | awk '{print $2}') runs, no fault"
  else
    tail -n 40 "$log"
    echo "fuzz $target: FAILED; the input is in $artifacts, the whole log in $log" >&2
    status=1
  fi
done
exit $status
