# Sourced by the desktop benchmarks that measure against the minimal GTK window: builds it into
# $work, starts a private X server (stopped by the caller's EXIT trap through $server) and
# points DISPLAY and the settings and records at it.
# shellcheck shell=bash
# shellcheck disable=SC2046  # pkg-config's flags are words
cc -O2 -o "$work/minimal" "$(dirname "${BASH_SOURCE[0]}")/minimal_window.c" \
  $(pkg-config --cflags --libs gtk+-3.0)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
server=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "$(basename "$0"): Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$work/display")
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
