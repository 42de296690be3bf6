# Sourced by the desktop benchmarks once they have set $program (and $screen, the X server's
# screen, when 1024x768x24 will not do): checks the program, makes a scratch folder $work,
# starts a private X server and points DISPLAY and the settings and records at it. At exit the
# server, and the program whose process id a script keeps in $shown, are stopped and $work goes.
# shellcheck shell=bash disable=SC2154  # $program is the sourcing script's
name=$(basename "$0")
if [ ! -x "$program" ]; then
  echo "$name: no program at $program (build the velkor2 target, or give its path)" >&2
  exit 1
fi
command -v Xvfb >/dev/null || { echo "$name: Xvfb is not installed" >&2; exit 1; }

here=$(dirname "${BASH_SOURCE[0]}")

# Runs COMMAND... every PAUSE seconds until it succeeds; fails once SECONDS have passed. A clock,
# not a count of tries: each try's own time under load would stretch a count.
Await() {  # SECONDS PAUSE COMMAND...
  local deadline=$((SECONDS + $1)) pause=$2
  shift 2
  until "$@"; do
    [ "$SECONDS" -le "$deadline" ] || return 1
    sleep "$pause"
  done
}

work=$(mktemp -d)
server=
shown=
trap 'kill $shown $server 2>/dev/null; wait 2>/dev/null || true; rm -rf "$work"' EXIT
# Xvfb picks a free display and writes its number once it is ready.
Xvfb -displayfd 3 -screen 0 "${screen:-1024x768x24}" -nolisten tcp -noreset \
  3>"$work/display" >/dev/null 2>&1 &
server=$!
Await 10 0.1 test -s "$work/display" || { echo "$name: Xvfb did not start in 10 s" >&2; exit 1; }
DISPLAY=:$(head -n1 "$work/display")
export DISPLAY
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data

# The least a GTK window does, which the game is measured against: $work/minimal.
BuildMinimalWindow() {
  # shellcheck disable=SC2046  # pkg-config's flags are words
  cc -O2 -o "$work/minimal" "$here/minimal_window.c" $(pkg-config --cflags --libs gtk+-3.0)
}

# The key press probe, $work/probe, and the shim that notes the window's paints,
# $work/present_times.so.
BuildPressProbeAndPaintShim() {
  cc -O2 -o "$work/probe" "$here/key_press_probe.c" -lX11 -lXtst
  cc -O2 -shared -fPIC -o "$work/present_times.so" "$here/present_times.c" -ldl
}

# Sets $window to the id of the visible window titled $1, if one shows.
FindWindow() {
  window=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1) && [ -n "$window" ]
}

# The id of the visible window titled $1, once it shows (within $2 seconds, ten by default).
WaitForWindow() {
  local window=
  Await "${2:-10}" 0.1 FindWindow "$1" ||
    { echo "$name: no $1 window in ${2:-10} s" >&2; exit 1; }
  echo "$window"
}
