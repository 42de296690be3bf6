#!/usr/bin/env bash
# Velkor2.exe under Wine against the Linux build, tick for tick: every replay the Linux suite
# traces and generated random ones, played headless by the exe, must give the Linux headless
# trace byte for byte; bad options and replays the same status and message; --speed the
# same trace; a live game recorded in the exe the trace it wrote live; the Japanese menu
# glyphs, not boxes; the ball as the window's icon.
#   wine_replays.sh VELKOR2_EXE LINUX_VELKOR2 RANDOM_REPLAYS FRAME_MATCH SOURCE_DIR FAILURE_DIR
# One X server, one Wine prefix and one wineserver serve every run. Found with Wine 8.0
# (Debian 12); what Wine does differently from Windows is said where it matters.
set -euo pipefail

exe=$1 linux_game=$2 random_replays=$3 frame_match=$4 source=$5 failure_dir=$6
for tool in Xvfb openbox wine wineboot wineserver xdotool xwininfo xprop import convert; do
  command -v "$tool" >/dev/null || { echo "wine_replays: $tool is not installed" >&2; exit 1; }
done
[[ -f $exe ]] || { echo "wine_replays: $exe does not exist" >&2; exit 1; }
exe=$(realpath "$exe") linux_game=$(realpath "$linux_game")

work=$(mktemp -d /tmp/velkor2-wine-replays.XXXXXX)
source "$(dirname "$0")/wine_setup.sh"

start_x_server
start_window_manager
make_prefix
# One wineserver for every run, instead of one started and stopped per run.
wineserver -p
# The menu font (Tahoma in Wine) falls back to "MS UI Gothic" for Japanese, as on a Japanese
# Windows; Debian's IPA Gothic stands in for it.
wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'MS UI Gothic' /t REG_SZ /d IPAGothic \
  /f >"$work/reg.log" 2>&1 || fail "cannot set the font replacement: $(cat "$work/reg.log")"
step "prefix ready, IPA Gothic as MS UI Gothic"

runs=$work/runs
mkdir -p "$runs"

# --- traces: every replay run by the exe and by the Linux build, compared whole
"$random_replays" "$runs" 60 20261223
for replay in "$source"/tests/game/examples/*.replay "$source"/tests/app/replays/*.replay \
  "$source"/tests/reliability/replays/*.replay "$source"/resources/routes/*.replay \
  "$source"/tests/windows/replays/*.replay "$source"/tests/records/replays/*.replay; do
  cp "$replay" "$runs/"
done

# Plays one replay both ways; leaves NAME.diff when they differ in status, message or trace.
compare_replay() {  # NAME
  local name=$1 windows_status=0 linux_status=0
  (cd "$runs" && "$linux_game" --headless --replay "$name.replay" --trace "$name.linux.jsonl") \
    2>"$runs/$name.linux.err" || linux_status=$?
  (cd "$runs" && timeout 60 wine "$exe" --headless --replay "$name.replay" \
    --trace "$name.exe.jsonl") 2>"$runs/$name.exe.err" || windows_status=$?
  if ((windows_status != linux_status)); then
    echo "$name: exit status $windows_status, on Linux $linux_status" >"$runs/$name.diff"
  elif ! cmp -s "$runs/$name.linux.err" "$runs/$name.exe.err"; then
    echo "$name: the messages differ" >"$runs/$name.diff"
  elif [[ -f $runs/$name.linux.jsonl || -f $runs/$name.exe.jsonl ]] &&
    ! cmp "$runs/$name.linux.jsonl" "$runs/$name.exe.jsonl" >"$runs/$name.diff" 2>&1; then
    :
  else
    rm -f "$runs/$name.diff"
  fi
}

compared=0 traces=0 comparing=()
for replay in "$runs"/*.replay; do
  compare_replay "$(basename "$replay" .replay)" &
  comparing+=($!)
  compared=$((compared + 1))
  # Four at a time: each window lives on its own, and the game in it has nothing to share.
  if ((${#comparing[@]} == 4)); then
    wait "${comparing[@]}"
    comparing=()
  fi
done
((${#comparing[@]} == 0)) || wait "${comparing[@]}"
for replay in "$runs"/*.replay; do
  name=$(basename "$replay" .replay)
  [[ -f $runs/$name.linux.jsonl ]] && traces=$((traces + 1))
done
differences=$(cat "$runs"/*.diff 2>/dev/null || true)
[[ -z $differences ]] || fail "the exe differs from the Linux build:"$'\n'"$differences"
((traces >= 60)) || fail "only $traces traces were compared"
step "$compared replays, $traces of them with traces: the exe's equal the Linux build's"

# --- results: --verify prints the Linux lines for every replay the suite holds
verified=0
for replay in "$runs"/*.replay; do
  name=$(basename "$replay" .replay)
  [[ $name == random-* ]] && continue
  linux_status=0 windows_status=0
  (cd "$runs" && "$linux_game" --verify "$name.replay") >"$runs/$name.linux.results" 2>&1 ||
    linux_status=$?
  (cd "$runs" && timeout 60 wine "$exe" --verify "$name.replay") >"$runs/$name.exe.results" \
    2>&1 || windows_status=$?
  ((windows_status == linux_status)) ||
    fail "--verify $name: exit status $windows_status, on Linux $linux_status"
  cmp -s "$runs/$name.linux.results" "$runs/$name.exe.results" ||
    fail "--verify $name: the exe printed"$'\n'"$(cat "$runs/$name.exe.results")"
  verified=$((verified + 1))
done
step "$verified replays verified: the exe's results equal the Linux build's"
for level in 1 2 3; do
  linux_link=$(cd "$runs" && "$linux_game" --share-link "clear-level-$level.replay")
  exe_link=$(cd "$runs" && timeout 60 wine "$exe" --share-link "clear-level-$level.replay")
  [[ $exe_link == "$linux_link" ]] || fail "--share-link clear-level-$level: the exe printed $exe_link"
done
step "the exe's share links of the three routes equal the Linux build's"

# --- bad options and bad files: the same status and the same line as on Linux
expect_failure() {  # STATUS LINE ARGUMENTS...
  local status=$1 line=$2; shift 2
  local got=0
  (cd "$work" && timeout 30 wine "$exe" "$@") >"$work/out.log" 2>"$work/err.log" || got=$?
  ((got == status)) || fail "Velkor2.exe $*: exit status $got, not $status"
  [[ $(cat "$work/err.log") == "$line" ]] ||
    fail "Velkor2.exe $*: said '$(cat "$work/err.log")', not '$line'"
}
same_failure_as_linux() {  # ARGUMENTS...
  local status=0
  (cd "$work" && "$linux_game" "$@") >/dev/null 2>"$work/linux-err.log" || status=$?
  ((status != 0)) || fail "velkor2 $* did not fail on Linux"
  expect_failure "$status" "$(cat "$work/linux-err.log")" "$@"
}
printf 'velkor2-replay 1\n0 keydown 0x0D\n2 jump\n' >"$work/日本語.replay"
printf 'velkor2-replay 1\n0 keydown 300\n' >"$work/bad-key.replay"
same_failure_as_linux --bogus
same_failure_as_linux --speed 5
same_failure_as_linux --speed 1001
same_failure_as_linux --speed
same_failure_as_linux --speed 60 --unpaced
same_failure_as_linux --headless
same_failure_as_linux --headless --replay runs/start-only.replay --speed 240
same_failure_as_linux --help --version
same_failure_as_linux --replay absent.replay
same_failure_as_linux --headless --replay 日本語.replay
same_failure_as_linux --headless --replay bad-key.replay
same_failure_as_linux --headless --replay runs/start-only.replay --trace no/such/folder/t.jsonl
same_failure_as_linux --headless --replay runs/start-only.replay --trace runs
same_failure_as_linux --record same.jsonl --trace same.jsonl
# Untrusted text is shown escaped, never as a control sequence, and a huge piece cut short.
same_failure_as_linux --headless --replay runs/start-only.replay --trace $'no/such\nb\e[31m.jsonl'
same_failure_as_linux $'--\e[2J'
folder=$(printf 'r%.0s' {1..200})
same_failure_as_linux --headless --replay "$folder/$folder/$folder/x.replay"
expect_failure 2 "velkor2: --scale is for the Linux program only (see velkor2 --help)" --scale 2
expect_failure 2 "velkor2: --shots is for the Linux program only (see velkor2 --help)" \
  --headless --replay runs/start-only.replay --shots runs
[[ ! -e $work/no ]] || fail "a failed run left no/ behind"
step "bad options and bad replays: the Linux statuses and lines"

# A Japanese file name goes both ways through the wide command line.
cp "$runs/wait-then-start.replay" "$work/待ってから.replay"
(cd "$work" && wine "$exe" --headless --replay 待ってから.replay --trace トレース.jsonl) ||
  fail "the exe could not play a replay with a Japanese name"
cmp "$work/トレース.jsonl" "$runs/wait-then-start.linux.jsonl" ||
  fail "the trace written under a Japanese name differs"
# As long as a name the file system takes, which leaves no room for a temporary suffix.
long_name=$(printf '日%.0s' {1..82}).jsonl
(cd "$work" && wine "$exe" --headless --replay 待ってから.replay --trace "$long_name") ||
  fail "the exe could not write a trace under a name of 252 bytes"
cmp "$work/$long_name" "$runs/wait-then-start.linux.jsonl" ||
  fail "the trace written under a long name differs"
(cd "$work" && wine "$exe" --headless --replay 待ってから.replay --trace NUL) ||
  fail "the exe could not write a trace to NUL"
[[ -z $(find "$work" -name '*.partial-*') ]] || fail "a temporary file was left behind"
step "Japanese file names read and written, long ones too, and NUL"

# --- pacing: --speed moves the ticks in time and changes nothing they do (how well Wine keeps
# the pace is measured by bench/windows/wine_speed.sh)
ticks=120
printf 'velkor2-replay 1\n0 keydown 0x0D\n%d close\n' "$ticks" >"$work/paced.replay"
"$linux_game" --headless --replay "$work/paced.replay" --trace "$work/paced.linux.jsonl"
for speed in 60 240; do
  (cd "$work" && wine "$exe" --speed "$speed" --replay paced.replay --trace -) \
    >"$work/paced-$speed.jsonl" || fail "--speed $speed failed"
  cmp "$work/paced-$speed.jsonl" "$work/paced.linux.jsonl" || fail "--speed $speed changed the trace"
done
step "$ticks ticks in the window at --speed 60 and 240: the headless trace"

# --- a live game, driven by xdotool, recorded and traced by the exe
reference_frame() {
  printf 'velkor2-replay 1\n0 shot\n' >"$work/first.replay"
  mkdir -p "$work/first"
  "$linux_game" --headless --replay "$work/first.replay" --shots "$work/first"
  convert "$work/first/shot-0001.png" "$work/first.ppm"
}
find_window() {
  kill -0 "$game_pid" 2>/dev/null || return 2
  window=$(xdotool search --onlyvisible --name '^Velkor2$' 2>/dev/null | head -n1)
  [[ -n $window ]]
}
# Wine may draw the client area a pixel off the X window it lies in.
shows_first_frame() {
  import -window root -depth 8 "$work/live.ppm"
  local dx dy status
  for dx in -1 0 1; do
    for dy in -1 0 1; do
      status=0
      client=$("$frame_match" locate "$work/live.ppm" "$work/first.ppm" $((X + dx)) $((Y + dy)) \
        "$WIDTH" "$HEIGHT") || status=$?
      ((status != 0)) || return 0
      ((status == 1)) || return 2
    done
  done
  return 1
}
hold() {  # KEY SECONDS
  xdotool keydown "$1"
  sleep "$2"
  xdotool keyup "$1"
}

reference_frame
(cd "$work" && exec wine "$exe" --record live.replay --trace live.jsonl) >"$work/live.log" 2>&1 &
game_pid=$!
wait_for 60 find_window || fail "no window named Velkor2 appeared: $(tail -n 3 "$work/live.log")"
# xdotool's geometry is openbox's frame; xwininfo tells where the window itself lies.
info=$(xwininfo -id "$window")
X=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$info")
Y=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$info")
WIDTH=$(awk '/Width:/ {print $NF}' <<<"$info")
HEIGHT=$(awk '/Height:/ {print $NF}' <<<"$info")
wait_for 20 shows_first_frame || fail "the live window does not show the first frame: $client"
read -r _ client_x client_top _ _ <<<"$client"
# The menu bar is the part of the X window above the client area.
"$frame_match" glyphs "$work/live.ppm" "$client_x" $((client_top - 18)) 300 18 2 >"$work/glyphs.log" ||
  fail "the menu's 難易度 is not drawn in glyphs: $(cat "$work/glyphs.log")"
step "the menu shows Japanese glyphs: $(tail -n1 "$work/glyphs.log")"

# The title bar and the taskbar take the window's icon from _NET_WM_ICON: the ball at 16 pixels,
# one opaque pixel for each black one of its mask, and at 32.
icons=$(xprop -id "$window" _NET_WM_ICON)
ball_pixels=$(convert "$source/resources/107-ball-mask.bmp" txt:- | grep -c '#000000')
[[ $icons == *"Icon (32 x 32)"* ]] &&
  (($(sed -n '/Icon (16 x 16)/,$p' <<<"$icons" | grep -o '░' | wc -l) == ball_pixels)) ||
  fail "the window does not show the ball as its icon: $(head -c 200 <<<"$icons")"
step "the window's icon is the ball, $ball_pixels pixels at 16 x 16"

timeout 5 xdotool windowfocus --sync "$window" || true
choose_from_menu n 2
sleep 0.3
xdotool key Return
hold Up 0.6
hold Left 0.3
xdotool key x
hold Right 0.3
xdotool key z
sleep 0.5
choose_from_menu f r
sleep 0.3
xdotool key Return
hold Up 0.4
xdotool key alt+F4
wait_for 20 eval '! kill -0 "$game_pid" 2>/dev/null' || fail "the live game did not end on Alt+F4"
status=0
wait "$game_pid" || status=$?
game_pid=
((status == 0)) || fail "the live game ended with exit status $status: $(cat "$work/live.log")"
grep -q ' keydown 38$' "$work/live.replay" && grep -q ' command 40004$' "$work/live.replay" &&
  grep -q ' close$' "$work/live.replay" ||
  fail "the recording lacks the keys, the menu or the close: $(cat "$work/live.replay")"
"$linux_game" --headless --replay "$work/live.replay" --trace "$work/live.linux.jsonl"
cmp "$work/live.jsonl" "$work/live.linux.jsonl" ||
  fail "the recording of the live game replays on Linux to another trace"
step "live game: $(($(wc -l <"$work/live.replay") - 1)) events recorded, $(wc -l <"$work/live.jsonl") trace lines, the same on Linux"
