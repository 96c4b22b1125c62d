#!/usr/bin/env bash
# Makes the software centres' screenshots of Robo Orchard (packaging/screenshots/) with the game
# itself, headless: the menu, the level select with a few levels open, level 10 in play and its
# clear, the shower and the panel. The level is played on the course checker's own proven
# schedule (--check-courses), so the pictures follow the courses when they change.
#
#   tools/make-screenshots.sh [GAME]     GAME: the binary, build/release/main/robo-orchard by default
#
# The run is deterministic (a fixed clock, a fresh data folder): twice gives the same pictures.
# The metainfo names them at the homepage's screenshots/ folder, where a release publishes them.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
GAME=${1:-$ROOT/build/release/main/robo-orchard}
OUT=$ROOT/packaging/screenshots
[[ -x "$GAME" ]] || { echo "no game at $GAME (make build)" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/ro-screenshots.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$OUT"

play() {  # play SCRIPT [OPTIONS...]: a fresh install plays the script headless
  rm -rf "$work/data"
  SDL_AUDIODRIVER=dummy "$GAME" --headless --script "$1" --data-dir "$work/data" --clock 1000 \
    "${@:2}" >"$work/trace"
}

cat >"$work/menu.script" <<SCRIPT
wait 7.5
screenshot $OUT/menu.png
SCRIPT
play "$work/menu.script"

cat >"$work/select.script" <<SCRIPT
put LV1CLEAR 1
put LV2CLEAR 1
put LV3CLEAR 1
put NHIGH_SCORE 7
put NHIGH_SCORE2 8
put NHIGH_SCORE3 6
wait 7.5
tap 350 115
wait 1.5
screenshot $OUT/level-select.png
SCRIPT
play "$work/select.script"

# Level 10 on its proven schedule: the replay's touches ("TICK down ID X Y") as script lines, each
# queued in the tick before the one that delivers it, with the pictures taken in between.
"$GAME" --check-courses --level 10 --out "$work/courses" >/dev/null
awk -v out="$OUT" '
  $1 ~ /^[0-9]+$/ && ($2 == "down" || $2 == "up") { print $1 - 1, $2 " " $4 " " $5 }
  $1 == "ticks" { panel = $2 }
  END {
    print 600, "screenshot " out "/level.png"
    # The recorded run ends as the clear panel comes up, under the shower.
    print panel + 70, "screenshot " out "/level-clear.png"
  }' "$work/courses/level10.replay" | sort -n -s -k1,1 |
  awk '{ if ($1 > at) print "tick", $1 - at; at = $1; $1 = ""; print substr($0, 2) }' \
    >"$work/level.script"
play "$work/level.script" --level 10
grep -q ' set LV10CLEAR 1$' "$work/trace" || { echo "level 10 was not cleared" >&2; exit 1; }
echo "screenshots in $OUT: $(cd "$OUT" && echo *.png)"
