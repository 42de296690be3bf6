#!/usr/bin/env bash
# `cmake --install` from the build that scripts/play.sh makes (the program's target only), into
# a scratch prefix: every file lands, the desktop entry and the metainfo pass their validators,
# and the installed program runs.
#   play_install_test.sh SOURCE-DIR
set -euo pipefail
source_dir=$1
for tool in desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || { echo "play_install_test: $tool is not installed" >&2; exit 1; }
done
work=$(mktemp -d /tmp/velkor2-play-install.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "play_install_test: $*" >&2; exit 1; }

"$source_dir/scripts/play-build.sh" "$work/build" >"$work/build.log" 2>&1 ||
  fail "the play build failed: $(tail -n 20 "$work/build.log")"
cmake --install "$work/build" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
  fail "cmake --install failed: $(grep -A 3 "CMake Error" "$work/install.log")"

prefix=$work/prefix
for file in bin/velkor2 libexec/velkor2/velkor2-window libexec/velkor2/velkor2-video \
  share/applications/velkor2.desktop \
  share/man/man6/velkor2.6.gz \
  share/metainfo/org.velkor2.velkor2.metainfo.xml share/doc/velkor2/copyright \
  share/doc/velkor2/changelog.gz $(printf 'share/icons/hicolor/%sx%s/apps/velkor2.png ' \
  16 16 22 22 24 24 32 32 48 48 64 64 128 128 256 256); do
  [[ -s $prefix/$file ]] || fail "$file is not installed"
done
desktop-file-validate "$prefix/share/applications/velkor2.desktop" ||
  fail "desktop-file-validate rejects the desktop entry"
appstreamcli validate --no-net "$prefix/share/metainfo/org.velkor2.velkor2.metainfo.xml" ||
  fail "appstreamcli rejects the metainfo"
[[ $("$prefix/bin/velkor2" --version) == "velkor2 "* ]] || fail "the installed program does not run"

# The program starts without the window's and the video's libraries, and finds its helpers.
game=$prefix/bin/velkor2
if LD_TRACE_LOADED_OBJECTS=1 "$game" | grep -E 'lib(gtk|gdk|SDL2|avcodec|avformat|swscale)'; then
  fail "the installed program maps the libraries above at start"
fi
# The window's helper loads SDL only once its first frame is up.
if LD_TRACE_LOADED_OBJECTS=1 "$prefix/libexec/velkor2/velkor2-window" | grep -E 'libSDL2'; then
  fail "the installed window helper maps SDL at start"
fi
replay=$source_dir/tests/game/examples/start-and-climb.replay
"$game" --headless --replay "$replay" --video "$work/run.gif" && [[ -s $work/run.gif ]] ||
  fail "the installed program does not hand --video over to its helper"
# Without its helpers it says what is missing, and writes nothing.
cp "$game" "$work/alone"
status=0
"$work/alone" --headless --replay "$replay" --video "$work/alone.gif" 2>"$work/alone.err" ||
  status=$?
[[ $status == 1 && $(cat "$work/alone.err") == \
  "velkor2: cannot start velkor2-video: No such file or directory" && ! -e $work/alone.gif ]] ||
  fail "without its helper: status $status, $(cat "$work/alone.err")"
echo "play_install_test: installed and valid"
