#!/usr/bin/env bash
# Plays Velkor2.exe under Wine in an X server of its own and checks what the window shows
# against the Linux build's headless frames.
#   wine_session.sh VELKOR2_EXE LINUX_VELKOR2 FRAME_MATCH FAILURE_DIR
# Everything it writes (X server, Wine prefix, HOME) lives in a temporary folder; on failure
# the screenshots and logs are kept in FAILURE_DIR.
set -euo pipefail

exe=$1 linux_game=$2 frame_match=$3 failure_dir=$4
for tool in Xvfb wine wineboot wineserver xdotool xprop import convert; do
  command -v "$tool" >/dev/null || { echo "wine_session: $tool is not installed" >&2; exit 1; }
done
[[ -f $exe ]] || { echo "wine_session: $exe does not exist" >&2; exit 1; }
exe=$(realpath "$exe")

work=$(mktemp -d /tmp/velkor2-wine.XXXXXX)
source "$(dirname "$0")/wine_setup.sh"

start_x_server
make_prefix

# --- the Linux build's frames for the same inputs
reference() {  # NAME REPLAY-EVENTS...
  local name=$1; shift
  mkdir -p "$work/$name"
  printf 'velkor2-replay 1\n' >"$work/$name.replay"
  printf '%s\n' "$@" >>"$work/$name.replay"
  "$linux_game" --headless --replay "$work/$name.replay" --shots "$work/$name" ||
    fail "the Linux build could not play $name.replay"
  convert "$work/$name/shot-0001.png" "$work/$name.ppm"
}
reference start '0 shot'
reference level3 '0 command 40005' '1 shot'

start_game() {
  (cd "$work" && exec wine "$exe") >"$work/wine.log" 2>&1 &
  game_pid=$!
  wait_for 60 find_window ||
    fail "no visible window named Velkor2 appeared: $(tail -n 3 "$work/wine.log")"
  # Keys go where the pointer is in an X server without a window manager.
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
}
find_window() {
  kill -0 "$game_pid" 2>/dev/null || return 2
  window=$(xdotool search --onlyvisible --name '^Velkor2$' 2>/dev/null | head -n1)
  [[ -n $window ]]
}
screenshot() { import -window root -depth 8 "$work/$1.ppm"; }
# Leaves in $client the client rectangle, or why none matches.
shows_frame() {  # SHOT-NAME FRAME-NAME
  screenshot "$1"
  local status=0
  client=$("$frame_match" locate "$work/$1.ppm" "$work/$2.ppm" "$X" "$Y" "$WIDTH" "$HEIGHT") || status=$?
  return $((status > 1 ? 2 : status))
}
yellow_in_banner() {  # SHOT-NAME: pixels of the start banner's yellow where the banner sits
  screenshot "$1"
  read -r _ cx cy _ _ <<<"$client"
  "$frame_match" count "$work/$1.ppm" $((cx + 150)) $((cy + 50)) 180 30 255 255 0
}
banner_gone() { (($(yellow_in_banner after-enter) == 0)); }
ends_with_status_0() {  # SECONDS
  local deadline=$((SECONDS + $1))
  while kill -0 "$game_pid" 2>/dev/null; do
    ((SECONDS < deadline)) || fail "the game did not end after the close request"
    sleep 0.2
  done
  local status=0
  wait "$game_pid" || status=$?
  game_pid=
  ((status == 0)) || fail "the game ended with exit status $status"
}

# --- first run: start screen, level menu, a run started, closed by Alt+F4
step "starting Velkor2.exe"
start_game
wait_for 20 shows_frame first start ||
  fail "the window does not show the Linux build's first frame: $client"
step "first frame matches, client area at ${client#client }"

# Wine maps the menu bar and client area and leaves the caption and the borders to a window
# manager; with borders as wide at the bottom as at the sides, the frame is 600x705 at (100, 10).
border=$(((600 - WIDTH) / 2))
((X - border == 100 && Y + HEIGHT + border == 10 + 705)) ||
  fail "window frame is not 600x705 at (100, 10): client part ${WIDTH}x${HEIGHT} at ($X, $Y)"
xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE || fail "window is not topmost"

choose_from_menu n 3
wait_for 10 shows_frame after-level3 level3 ||
  fail "after Alt+N 3 the window does not show the level 3 frame: $client"
step "level 3 chosen from the menu"

(($(yellow_in_banner before-enter) > 0)) || fail "no start banner before Enter"
xdotool key Return
wait_for 10 banner_gone || fail "the start banner stays after Enter"
step "Enter started a run"

xdotool key alt+F4
ends_with_status_0 20
step "Alt+F4 ended the game with exit status 0"

# --- second run: Quit from the FILE menu
start_game
wait_for 20 shows_frame second-start start || fail "the second start does not show the first frame: $client"
choose_from_menu f s
ends_with_status_0 20
step "Quit from the menu ended the game with exit status 0"
