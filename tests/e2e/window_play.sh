#!/usr/bin/env bash
# Plays the real game in its window inside a virtual X display, as a player would: through the
# loading screen and the menu into level 1 (with the window in the background for a while: a
# click there must do nothing, and the window must repaint when uncovered) to the game over, whose
# kept replay must replay headless, and the retry's cross-fade, then, in a second run, the
# leaderboard from the menu's rank button, closed by a click and by Escape, and Escape on the menu
# to quit. A third run plays with the keyboard alone, on a fresh install: full screen and back,
# the focus frame (and a click hiding it), the menu into level 1, the course to the game-over
# panel, its menu button, and back to quit in full screen; a fourth start must open full screen
# again.
#
#   window_play.sh GAME_BINARY [ASSET_DIR]
#
# Exit 0 when every check holds, 1 on the first that does not, 77 when the tools are missing.
# Screenshots and the game's output are kept in $RO_E2E_KEEP (or a temporary folder, removed on
# success).

# shellcheck disable=SC2317  # the helpers run through wait_until and the exit trap
set -u

game=${1:?usage: window_play.sh GAME_BINARY [ASSET_DIR]}
assets=${2:-}

for tool in xvfb-run Xvfb xdotool import compare od awk timeout; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done
if [ ! -x "$game" ]; then
  echo "FAIL: $game is not an executable"
  exit 1
fi

# Into the virtual display first; everything below runs inside it.
if [ -z "${RO_E2E_DISPLAY_UP:-}" ]; then
  RO_E2E_DISPLAY_UP=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

readonly canvas_w=800 canvas_h=480
work=${RO_E2E_KEEP:-$(mktemp -d "${TMPDIR:-/tmp}/ro-e2e-XXXXXX")}
mkdir -p "$work"
data="$work/data"
mkdir -p "$data"
pid=""
window=""
run=0

cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null
    # A game that does not leave within 5 s is stopped outright, so a failure never hangs.
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  fi
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- game output (run $run) ---"
  cat "$work/game-$run.log" 2>/dev/null
  echo "--- progress file ---"
  cat "$data/progress.txt" 2>/dev/null
  echo "screenshots and logs are kept in $work"
  exit 1
}

step() { echo "[$(date +%T)] $*"; }

# RO_E2E_RUNS picks runs by number ("3": the keyboard alone, as the package check plays the
# installed game); all of them by default. Run 4 needs run 3 before it.
wants_run() { [[ " ${RO_E2E_RUNS:-1 2 3 4} " == *" $1 "* ]]; }

# Polls `condition` (a command) every 0.1 s for at most `seconds`. With no window manager the
# keyboard focus can drift away from the game, which then counts as in the background and stands
# still; like a player looking at it, the poll keeps the game's window focused.
wait_until() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    [ -n "$window" ] && xdotool windowfocus "$window" 2>/dev/null
    sleep 0.1
  done
}

stored() { grep -qx "$1" "$data/progress.txt" 2>/dev/null; }
game_gone() { ! kill -0 "$pid" 2>/dev/null; }

find_window() {
  window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
  [ -n "$window" ]
}

start_game() {
  run=$((run + 1))
  local args=(--data-dir "$data")
  [ -n "$assets" ] && args+=(--assets "$assets")
  SDL_AUDIODRIVER=dummy "$game" "${args[@]}" "$@" >"$work/game-$run.log" 2>&1 &
  pid=$!
  wait_until 10 find_window || fail "run $run: no window appeared within 10 s"
  # No window manager here: the window gets the keyboard only when told to.
  xdotool windowfocus "$window" 2>/dev/null
  step "run $run: window $window of process $pid"
}

# Window pixel of canvas point (x, y): the show-all fit of the window's current size, y up.
to_window() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  awk -v cx="$1" -v cy="$2" -v w="$WIDTH" -v h="$HEIGHT" -v cw=$canvas_w -v ch=$canvas_h 'BEGIN {
    s = w / cw; if (h / ch < s) s = h / ch
    printf "%d %d\n", (w - cw * s) / 2 + cx * s, (h - ch * s) / 2 + (ch - cy) * s
  }'
}

tap() {
  local at
  at=$(to_window "$1" "$2")
  # shellcheck disable=SC2086  # two numbers
  xdotool mousemove --window "$window" $at click 1
}

press() {
  xdotool windowfocus "$window" 2>/dev/null
  xdotool key "$1"
}

# A key held down for a moment, as a finger on it would be.
hold() {
  xdotool windowfocus "$window" 2>/dev/null
  xdotool keydown "$1"
  sleep "${2:-0.15}"
  xdotool keyup "$1"
}

window_is() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  [ "$WIDTH" -eq "$1" ] && [ "$HEIGHT" -eq "$2" ]
}

# Whether the window shows the focus frame's gold at canvas point (x, y).
gold_at() {
  local at rgb
  at=$(to_window "$1" "$2")
  rgb=$(import -window "$window" -crop "1x1+${at% *}+${at#* }" +repage -depth 8 rgb:- 2>/dev/null |
    od -An -v -tu1)
  # shellcheck disable=SC2086  # three numbers
  set -- $rgb
  [ "$#" -eq 3 ] && [ "$1" -gt 200 ] && [ "$2" -gt 170 ] && [ "$2" -lt 240 ] && [ "$3" -lt 60 ]
}
no_gold_at() { ! gold_at "$@"; }

# Another window has the keyboard (here the root window: there is no window manager), so the
# game is in the background; `window` is forgotten meanwhile so that nothing focuses it back.
to_background() {
  background_of=$window
  window=""
  xdotool windowfocus "$(xdotool search --maxdepth 0 '' 2>/dev/null | head -n 1)" 2>/dev/null
  window=$background_of
}
to_foreground() { xdotool windowfocus "$window" 2>/dev/null; }

# Level 1's last run, kept at its game-over panel: a loss with 0 holding at least $1 presses,
# which replays headless to that end.
replays_headless() {
  local replay="$data/replays/level1-last.replay"
  wait_until 3 test -s "$replay" || fail "level 1 kept no replay of its run ($replay)"
  grep -qx "outcome lost 0" "$replay" || fail "the replay does not tell a loss with 0: $(cat "$replay")"
  [ "$(grep -c "^[0-9]* down " "$replay")" -ge "$1" ] ||
    fail "the replay holds fewer than $1 presses: $(cat "$replay")"
  "$game" --replay "$replay" --headless ${assets:+--assets "$assets"} >"$work/replay-$run.trace" \
    2>"$work/replay-$run.err" ||
    fail "the window's replay does not replay headless: $(cat "$work/replay-$run.err")"
}

shot() { import -window "$window" "$work/$1.png" 2>/dev/null || fail "cannot take screenshot $1"; }

# Mean brightness 0 … 255 of a screenshot.
brightness() {
  import -window "$window" -colorspace Gray -depth 8 gray:- 2>/dev/null |
    od -An -v -tu1 | awk '{ for (i = 1; i <= NF; i++) { s += $i; n++ } } END { print (n ? int(s / n) : -1) }'
}

# Share (per cent) of the pixels of two screenshots that differ by more than 10 %.
differing() {
  local pixels
  pixels=$(compare -metric AE -fuzz 10% "$work/$1.png" "$work/$2.png" null: 2>&1 >/dev/null)
  awk -v p="${pixels%% *}" -v n=$((canvas_w * canvas_h)) 'BEGIN { printf "%d\n", 100 * p / n }'
}

# Share (per cent) of the banner's pixels that the bottom centre of the window does not show.
banner_mismatch() {
  local banner=${assets:-$(dirname "$0")/../../assets}/platform/banner.png
  eval "$(xdotool getwindowgeometry --shell "$window")"
  import -window "$window" -crop "320x50+$(((WIDTH - 320) / 2))+$((HEIGHT - 50))" +repage \
    "$work/bottom.png" 2>/dev/null || return 1
  local pixels
  pixels=$(compare -metric AE -fuzz 15% "$work/bottom.png" "$banner" null: 2>&1 >/dev/null)
  awk -v p="${pixels%% *}" 'BEGIN { printf "%d\n", 100 * p / (320 * 50) }'
}
banner_shown() { [ "$(banner_mismatch)" -lt 20 ]; }

# --- Run 1: a fresh install, from the loading screen into level 1 ---

if wants_run 1; then

  start_game
  step "loading screen"
  wait_until 15 stored "NEW=1" || fail "the menu never came (no NEW=1 in the progress file)"
  sleep 1.3  # the loading screen's 1.0 s fade; input is dropped while it runs
  shot menu
  menu_light=$(brightness)
  step "menu in the background: a click on the start button does nothing"
  to_background
  sleep 0.3
  tap 350 115
  sleep 0.5
  step "menu in the background: unmapped and mapped again, the window repaints"
  xdotool windowunmap "$window"
  sleep 0.3
  xdotool windowmap "$window"
  sleep 0.5
  repainted=$(brightness)
  [ "$repainted" -gt $((menu_light * 8 / 10)) ] ||
    fail "the paused window was not repainted when uncovered (brightness $repainted, menu $menu_light)"
  to_foreground
  sleep 1.5
  stored "NEW2=1" && fail "a click made while the game was in the background opened the level select"
  step "menu: start button"
  tap 350 115
  wait_until 5 stored "NEW2=1" || fail "the start button did not open the level select"
  sleep 1.3  # the 1.0 s fade
  shot level-select
  step "level select: level 1"
  tap 140 279
  wait_until 5 stored "GAMELEVEL=1" || fail "touching 1 did not create level 1 (no GAMELEVEL=1)"
  stored "TRY=1" || fail "level 1 did not count its first attempt (no TRY=1)"
  sleep 3.3  # the 3.0 s fade
  shot level
  [ "$(differing menu level)" -ge 30 ] || fail "the level looks like the menu"
  step "level 1: the start prompt"
  tap 400 240
  sleep 0.5
  shot running-1
  sleep 0.5
  shot running-2
  [ "$(differing running-1 running-2)" -ge 1 ] || fail "nothing moves in the level"
  step "level 1: waiting for the run to end and the banner to show"
  wait_until 25 banner_shown ||
    fail "no banner at the bottom centre after the run ended (is the desktop bridge drawn by the window?)"
  shot banner
  game_gone && fail "the game ended by itself"
  step "level 1: the game-over panel, then the retry's cross-fade into the empty launcher"
  wait_until 5 stored "NHIGH_SCORE=0" || fail "no game-over panel (no NHIGH_SCORE=0) after the run"
  step "level 1: the run's replay, kept at its panel, replays headless to the same end"
  replays_headless 1
  sleep 0.3
  panel_light=$(brightness)
  tap 470 92
  sleep 0.5
  fading_light=$(brightness)
  [ "$fading_light" -lt $((panel_light * 8 / 10)) ] && [ "$fading_light" -gt $((panel_light / 10)) ] ||
    fail "halfway through the retry's cross-fade the picture is not halfway to black" \
      "(brightness $fading_light, panel $panel_light)"
  wait_until 5 stored "TRY=2" || fail "the retry did not reopen level 1 (no TRY=2)"
  kill "$pid"
  wait "$pid" 2>/dev/null
  pid=""
fi

# --- Run 2: the leaderboard from the menu, with a configured identifier ---

if wants_run 2; then

  start_game --leaderboard-id e2e-board
  step "loading screen"
  # The level left TRY=1; the menu writes it back to 0.
  wait_until 15 stored "TRY=0" || fail "the menu never came (no TRY=0 in the progress file)"
  sleep 1.3
  shot menu-2
  menu_light=$(brightness)
  step "menu: rank button (brightness $menu_light)"
  tap 455 115
  wait_until 3 grep -q "^e2e-board	0	" "$data/leaderboard.txt" ||
    fail "the rank button did not keep the total in leaderboard.txt under e2e-board"
  sleep 0.3
  shot leaderboard
  open_light=$(brightness)
  [ "$open_light" -lt $((menu_light * 6 / 10)) ] ||
    fail "the leaderboard does not dim the menu (brightness $open_light, menu $menu_light)"
  step "leaderboard open (brightness $open_light): a click on the rank button closes it"
  # Were this click to reach the game, the rank button would open the leaderboard again.
  tap 455 115
  sleep 0.5
  shot leaderboard-closed
  closed_light=$(brightness)
  [ "$closed_light" -gt $((menu_light * 8 / 10)) ] ||
    fail "the click did not close the leaderboard, or reached the game (brightness $closed_light)"
  step "menu again (brightness $closed_light): rank, then Escape"
  tap 455 115
  sleep 0.5
  [ "$(brightness)" -lt $((menu_light * 6 / 10)) ] || fail "the leaderboard did not open again"
  press Escape
  sleep 0.5
  game_gone && fail "Escape on the leaderboard reached the menu and ended the game"
  shot leaderboard-escaped
  [ "$(brightness)" -gt $((menu_light * 8 / 10)) ] || fail "Escape did not close the leaderboard"
  step "menu: Escape ends the game"
  press Escape
  wait_until 5 game_gone || fail "Escape on the menu did not end the game"
  wait "$pid"
  status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "the game ended with status $status"
fi

# --- Run 3: the keyboard alone, on a fresh install ---

if wants_run 3; then

  data="$work/data-keys"
  mkdir -p "$data"
  start_game
  step "loading screen"
  wait_until 15 stored "NEW=1" || fail "the menu never came (no NEW=1 in the progress file)"
  sleep 1.3
  eval "$(xdotool getwindowgeometry --shell "$window")"
  window_w=$WIDTH window_h=$HEIGHT
  step "menu: F11 fills the screen, Alt+Enter gives the ${window_w}x${window_h} window back"
  press F11
  wait_until 3 window_is 1024 768 || fail "F11 did not fill the 1024x768 screen"
  press alt+Return
  wait_until 3 window_is "$window_w" "$window_h" || fail "Alt+Enter did not give the window back"
  sleep 0.3
  # The start button (96 x 48 at (350, 115)): its frame's gold band runs 4 to 7 points outside.
  gold_at 296 115 && fail "the focus frame shows before any key was used"
  step "menu: Tab and Shift+Tab show the focus on the start button"
  press Tab
  press shift+Tab
  wait_until 2 gold_at 296 115 || fail "no focus frame around the start button after Tab, Shift+Tab"
  shot menu-focus
  tap 600 300  # on no button
  wait_until 2 no_gold_at 296 115 || fail "a click did not hide the focus frame"
  step "menu: Space presses the start button"
  hold space
  wait_until 5 stored "NEW2=1" || fail "Space on the menu did not open the level select"
  sleep 1.3
  step "level select: Enter on level 1"
  hold Return
  wait_until 5 stored "GAMELEVEL=1" || fail "Enter on the level select did not open level 1"
  sleep 3.3
  step "level 1: Space on the prompt starts the course, Up held raises the robot"
  hold space
  sleep 0.5
  shot keys-running-1
  hold Up 0.6
  shot keys-running-2
  [ "$(differing keys-running-1 keys-running-2)" -ge 1 ] || fail "nothing moves in the level"
  wait_until 25 stored "NHIGH_SCORE=0" || fail "no game-over panel (no NHIGH_SCORE=0) after the run"
  step "level 1: the keys' touches are in the run's replay, which replays headless"
  replays_headless 2
  # The panel takes keys once it has been up half a second (a press meant for flying must not
  # retry unseen): its frame shows from then on.
  sleep 0.7
  shot keys-panel
  step "game-over panel: Left to its menu button, Enter"
  press Left
  hold Return
  wait_until 5 stored "TRY=0" || fail "the panel's menu button did not open the level select"
  sleep 1.3
  step "level select: Escape to the menu, F11, Escape to quit in full screen"
  press Escape
  sleep 1.3
  press F11
  wait_until 3 window_is 1024 768 || fail "F11 did not fill the screen on the menu"
  press Escape
  wait_until 5 game_gone || fail "Escape on the menu did not end the game"
  wait "$pid"
  status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "the game ended with status $status"
  grep -qx "fullscreen=1" "$data/window.txt" 2>/dev/null ||
    fail "the game left in full screen, but window.txt does not say so"
fi

# --- Run 4: the next start opens full screen, as the game was left ---

if wants_run 4; then

  start_game
  wait_until 5 window_is 1024 768 || fail "the game left in full screen did not start in full screen"
  kill "$pid"
  wait "$pid" 2>/dev/null
  pid=""
fi

step "all checks passed"
[ -z "${RO_E2E_KEEP:-}" ] && rm -rf "$work"
exit 0
