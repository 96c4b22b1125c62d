#!/usr/bin/env bash
# The window opens exactly where it was closed, under a window manager that frames it (openbox,
# as a desktop does): after restarts, and after full-screen round trips with F11 and Alt+Enter.
# The frame's title bar and borders must not walk it down and right at each start or return
# from full screen, and a window.txt larger than the screen opens with its whole frame on it.
#
#   window_place.sh GAME_BINARY [ASSET_DIR]
#
# RO_PLACE_RESTARTS and RO_PLACE_ROUND_TRIPS (default 10 each) set how many. Exit 0 when every
# check holds, 1 on the first that does not, 77 when the tools are missing.
set -u

game=${1:?usage: window_place.sh GAME_BINARY [ASSET_DIR]}
assets=${2:-}
restarts=${RO_PLACE_RESTARTS:-10}
round_trips=${RO_PLACE_ROUND_TRIPS:-10}

for tool in xvfb-run openbox xdotool timeout; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done

# A 1920 × 1200 screen: a first start opens at 1600 × 960, the players' common 2×.
if [ -z "${RO_PLACE_DISPLAY_UP:-}" ]; then
  RO_PLACE_DISPLAY_UP=1 exec xvfb-run -a -s "-screen 0 1920x1200x24" "$0" "$@"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/ro-place-XXXXXX")
data="$work/data"
mkdir -p "$data"
pid="" wm=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  cat "$work/game.log" 2>/dev/null
  exit 1
}

# Polls `condition` every 0.05 s for at most `seconds`.
wait_until() {
  local seconds=$1
  shift
  local i
  for ((i = 0; i < seconds * 20; i++)); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}

# Openbox runs its start-up command once it manages the screen: a window opened before would be
# left unframed.
openbox --sm-disable --startup "touch $work/openbox-up" >"$work/openbox.log" 2>&1 &
wm=$!
wait_until 10 test -e "$work/openbox-up" || fail "openbox did not start: $(cat "$work/openbox.log")"

window=""
start() {
  SDL_AUDIODRIVER=dummy "$game" --data-dir "$data" ${assets:+--assets "$assets"} \
    >"$work/game.log" 2>&1 &
  pid=$!
  window=$(timeout 10 xdotool search --sync --onlyvisible --pid "$pid" --name '^Robo Orchard$' |
    head -1)
  [ -n "$window" ] || fail "no window"
  xdotool windowactivate --sync "$window" >/dev/null 2>&1
}
# Closed as a player closes it: openbox's Alt+F4, which asks the game to quit, and it saves.
# On a loaded machine the key may come before openbox has given the window the focus: asked
# again, a few times.
close() {
  local try
  for try in 1 2 3; do
    xdotool windowactivate --sync "$window" >/dev/null 2>&1
    xdotool key alt+F4
    wait_until 5 eval '! kill -0 "$pid" 2>/dev/null' && break
  done
  kill -0 "$pid" 2>/dev/null && fail "the game did not close on Alt+F4"
  wait "$pid" || fail "the game exited with $?"
  pid=""
}
size() { xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p'; }
size_is() { [ "$(size)" == "$1" ]; }
kept() { tr '\n' ' ' <"$data/window.txt"; }

start
close
first=$(kept)
echo "first start: $first"
grep -q "fullscreen=0 height=960 width=1600 x=160 y=120" <<<"$first" ||
  fail "a first start on 1920 × 1200 is not 1600 × 960 centred: $first"
for ((i = 2; i <= restarts; i++)); do
  start
  close
  [ "$(kept)" == "$first" ] || fail "start $i moved the window: $(kept), not $first"
done
echo "$restarts starts: $(kept)"

start
windowed=$(size)
for ((i = 1; i <= round_trips; i++)); do
  key=F11
  ((i % 2 == 0)) && key=alt+Return
  xdotool key --window "$window" "$key"
  wait_until 5 size_is 1920x1200 || fail "round trip $i: $key did not fill the screen"
  xdotool key --window "$window" "$key"
  wait_until 5 size_is "$windowed" || fail "round trip $i: $key did not come back ($(size), not $windowed)"
done
close
[ "$(kept)" == "$first" ] || fail "$round_trips full-screen round trips moved the window: $(kept)"
echo "$round_trips full-screen round trips: $(kept)"

# Larger than the screen: the content shrinks so that its frame fits too.
printf 'fullscreen=0\nheight=1440\nwidth=2400\nx=0\ny=0\n' >"$data/window.txt"
start
close
kept=$(kept)
read -r h w x y <<<"$(sed -E 's/fullscreen=0 height=([0-9]+) width=([0-9]+) x=(-?[0-9]+) y=(-?[0-9]+) /\1 \2 \3 \4/' <<<"$kept")"
((x > 0 && y > 0 && x + w < 1920 && y + h < 1200)) ||
  fail "a window.txt larger than the screen left the frame off it: $kept"
echo "larger than the screen: $kept"
