#!/usr/bin/env bash
# Installs what the suite needs, checks the format, then builds and runs every test: the ordinary
# build, a check of the release, the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, and a bounded fuzzing run.
# Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

scripts/install-packages.sh scripts/packages.txt

# One format for all C++: a file that clang-format would change fails the run.
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

# Each test runs under its own reaper, which ends what the test started however it ended; one
# more around the whole run fails it when anything is still running after it (HACKING.md).
none_left() {  # COMMAND...
  build/test/tests/support/velkor2_test_reaper --none-left "$@"
}

# A CTest name stays the same from build to build and says which row of a table it runs: no
# bytes of a parameter, no bare row number (HACKING.md).
check_test_names() {  # BUILD_DIR
  local unnamed
  unnamed=$(ctest --test-dir "$1" -N | sed -n 's/^ *Test *#[0-9]*: //p' |
    grep -E 'byte object|GetParam|/[0-9]+$' || true)
  [[ -z $unnamed ]] || { echo "tests without a readable name:"$'\n'"$unnamed" >&2; return 1; }
}

run_suite() {  # NAME CMAKE-ARGS...
  local dir=build/$1; shift
  cmake -S . -B "$dir" -DVELKOR2_WERROR=ON "$@"
  cmake --build "$dir" -j"$jobs"
  check_test_names "$dir"
  none_left ctest --test-dir "$dir" --output-on-failure -j"$jobs" --timeout 900
}

run_suite test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELKOR2_TOOLS=ON

# The web build (the page and the node runner) under emscripten, compared with the program just
# built: node traces and the page in headless Chromium. Ordinary run only.
NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B build/web -DCMAKE_BUILD_TYPE=Release -DVELKOR2_WERROR=ON \
  -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node -DVELKOR2_TESTS=ON -DVELKOR2_NATIVE_PROGRAM="$PWD/build/test/velkor2"
NODE_PATH=/usr/share/nodejs cmake --build build/web -j"$jobs"
none_left ctest --test-dir build/web --output-on-failure -j"$jobs" --timeout 900
none_left bash tests/packaging/check_release.sh build/test
bash fuzz/run.sh build/fuzz
# -O1, as the sanitizers' authors advise: full stacks, and a third less to compile than -O2.
run_suite asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELKOR2_SANITIZE=ON -DVELKOR2_BENCH=OFF \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG"
