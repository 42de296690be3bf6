#!/usr/bin/env bash
# The paint through Wine's GDI beside ours: cross-builds bench/windows/paint_benchmark.cpp (the
# game's own PaintFrame on the real <windows.h>), runs it under Wine in a private X server and
# a fresh prefix, and runs the Linux paint benchmark before and after it. Not a test: it only
# reports.
#
#   bench/windows/wine_paint.sh [LINUX_BUILD_DIR] [WINDOWS_BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
linux_build=${1:-build}
windows_build=${2:-build-win-bench}
linux_bench=$linux_build/bench/render/paint_benchmark
for tool in Xvfb wine wineboot wineserver i686-w64-mingw32-g++; do
  command -v "$tool" >/dev/null || { echo "wine_paint.sh: $tool is not installed" >&2; exit 1; }
done
[[ -x $linux_bench ]] ||
  { echo "wine_paint.sh: no $linux_bench (build the paint_benchmark target first)" >&2; exit 1; }

cmake -S . -B "$windows_build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.toolchain.cmake >/dev/null
cmake --build "$windows_build" -j4 --target paint_benchmark_gdi >/dev/null
exe=$(realpath "$windows_build/paint_benchmark_gdi.exe")

# The Wine tests' own X server and fresh prefix, all in $work and gone at exit.
work=$(mktemp -d /tmp/velkor2-wine-paint.XXXXXX)
failure_dir=$work-failure
source tests/windows/wine_setup.sh
start_x_server
make_prefix

ours() { "$linux_bench" 2>/dev/null | grep '^paint '; }
echo "ours (before): $(ours)"
echo "Wine: $(wine "$exe" 2>/dev/null | tr -d '\r')"
echo "ours (after):  $(ours)"
