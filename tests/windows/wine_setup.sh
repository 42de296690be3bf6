# Sourced by the Wine tests: an X server of their own and a fresh Wine prefix, with HOME and
# every cache inside the temporary folder $work, which the caller sets, with failure_dir.
# On exit everything started is stopped; on failure the logs, screenshots and runs/ of $work
# are kept in failure_dir.

fail() { echo "$(basename "$0"): $*" >&2; exit 1; }
step() { echo "[$((SECONDS - started))s] $*"; }
started=$SECONDS
xvfb_pid=
window_manager_pid=
game_pid=

# Polls COMMAND until it succeeds, for at most SECONDS; status 2 from it gives up at once.
wait_for() {  # SECONDS COMMAND...
  local deadline=$((SECONDS + $1)); shift
  local status
  until "$@"; do
    status=$?
    ((status == 1 && SECONDS < deadline)) || return 1
    sleep 0.2
  done
}

# On whatever display number is free; never reset (a reset as its last client leaves drops one
# still connecting).
start_x_server() {
  Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp -noreset \
    5>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  wait_for 20 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=:$(head -n1 "$work/display")
}

# No Mono or Gecko installers, nothing written to the real HOME.
make_prefix() {
  export HOME=$work/home XDG_CACHE_HOME=$work/home/.cache XDG_CONFIG_HOME=$work/home/.config
  export XDG_DATA_HOME=$work/home/.local/share WINEPREFIX=$work/prefix
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  mkdir -p "$HOME"
  step "creating the Wine prefix on $DISPLAY"
  wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot failed: $(tail -n 3 "$work/wineboot.log")"
  wineserver -w
  step "prefix ready"
}

visible_windows() { xdotool search --onlyvisible --name '.*' 2>/dev/null | wc -l; }
# Alt+LETTER, then the item's key once Wine has mapped the pop-up menu as a window of its own.
choose_from_menu() {  # LETTER KEY
  local before
  before=$(visible_windows)
  xdotool key "alt+$1"
  wait_for 10 test_more_windows "$before" || fail "Alt+$1 opened no pop-up menu"
  xdotool key "$2"
}
test_more_windows() { (($(visible_windows) > $1)); }

# Without a window manager Wine waits two seconds for one to withdraw each closed window
# (winex11's wait_for_withdrawn_state); with one, a run takes a fraction of a second.
start_window_manager() {
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  window_manager_pid=$!
}

finish() {
  local status=$?
  [[ -n $game_pid ]] && kill "$game_pid" 2>/dev/null || true
  [[ -n ${WINEPREFIX:-} ]] && wineserver -k 2>/dev/null || true
  [[ -n $window_manager_pid ]] && kill "$window_manager_pid" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  if ((status != 0)); then
    rm -rf "$failure_dir" && mkdir -p "$failure_dir" &&
      cp -r "$work"/*.ppm "$work"/*.log "$work/runs" "$failure_dir"/ 2>/dev/null
    echo "$(basename "$0"): logs and screenshots kept in $failure_dir" >&2
  fi
  rm -rf "$work"
  exit "$status"
}
trap finish EXIT
