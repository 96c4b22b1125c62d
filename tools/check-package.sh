#!/usr/bin/env bash
# Proves the Debian package works as a player meets it: lintian finds no error in it, then
# `apt-get install ./robo-orchard_….deb` installs it, the game starts from its menu entry's Exec
# line, plays headless from the installed files and plays level 1 with the keyboard alone in a
# window under Xvfb (replaying that run headless), and `apt-get purge` removes it leaving
# nothing of it behind.
#
# The install happens in a throwaway copy of this machine, so the machine itself never changes:
# in a private mount namespace the root file system is overlaid with an empty tmpfs (every write
# lands there), and apt runs chrooted into the overlay. Other tests, other checkouts and the
# machine's own dpkg never see the package, and the copy goes when the check ends. The source
# and build folders are hidden inside it, so the game can only find what the package installed.
#
# Usage: tools/check-package.sh DEB
# Environment: RO_PACKAGE_CHECK_TIMEOUT (seconds for the whole check, default 600)
# shellcheck disable=SC2016  # ${Status} is dpkg-query's to expand, "$1" the inner shell's
set -euo pipefail

say() { echo "check-package: $*"; }
fail() {
  say "FAILED: $*" >&2
  exit 1
}

app_id=com.roboorchard.RoboOrchard
# Where the player's saves land when no --data-dir is given (SDL's per-user folder).
player_home=/tmp/player
player_saves=$player_home/.local/share/RoboOrchard/robo-orchard

# Every way the installed game is played, run inside the installed copy as a player: a desktop
# session's environment, the menu entry's command: a few window frames, a headless clear of
# level 1, and, where Xvfb and xdotool are at hand, level 1 played with the keyboard alone in a
# real window (the window test's keyboard run) and its kept replay proven headless.
play_installed_game() {
  local exec_line="$1" check=/tmp/check
  mkdir -p "$check" "$player_home"
  # Not root: a player, who can only read what the package installed.
  local uid gid
  uid=$(id -u nobody)
  gid=$(id -g nobody)
  chown "$uid:$gid" "$check" "$player_home"
  player() {
    setpriv --reuid="$uid" --regid="$gid" --clear-groups \
      env -i HOME="$player_home" XDG_CACHE_HOME="$player_home/.cache" \
      PATH=/usr/local/bin:/usr/bin:/bin:/usr/games SDL_AUDIODRIVER=dummy "$@"
  }

  # The window, on SDL's offscreen driver, for a few frames.
  # shellcheck disable=SC2086  # the Exec line is a command and its arguments
  player SDL_VIDEODRIVER=offscreen RO_MAX_FRAMES=30 $exec_line >"$check/window.out" 2>&1 ||
    fail "the window run exited with $?: $(cat "$check/window.out")"
  say "the menu entry's '$exec_line' opened the window (30 frames, offscreen)"

  # Level 1 cleared headless: the installed game plans a clearing schedule from the installed
  # files and plays it through its script runner, saving in the player's folder.
  # shellcheck disable=SC2086
  player $exec_line --check-courses --level 1 --out "$check/courses" >"$check/courses.out" 2>&1 ||
    fail "--check-courses --level 1 exited with $?: $(cat "$check/courses.out")"
  # shellcheck disable=SC2086
  player SDL_VIDEODRIVER=offscreen $exec_line --headless --script "$check/courses/level1.script" \
    --level 1 --clock 1000 >"$check/play.trace" 2>"$check/play.err" ||
    fail "the headless run exited with $?: $(cat "$check/play.err")"
  [[ ! -s "$check/play.err" ]] || fail "the headless run wrote on stderr: $(cat "$check/play.err")"
  grep -q '^[0-9]* stored LV1CLEAR 1$' "$check/play.trace" ||
    fail "the headless run did not clear level 1: $(tail -5 "$check/play.trace")"
  grep -qx 'LV1CLEAR=1' "$player_saves/progress.txt" ||
    fail "the clear was not saved in $player_saves/progress.txt"
  say "level 1 cleared headless from the installed files, saved in $player_saves"

  # The keyboard alone, in a window under a virtual X display, driven by xdotool key presses; the
  # run's replay, kept in the data folder at its panel, must replay headless to the same end.
  local game
  game=$(command -v "${exec_line%% *}")
  if ! command -v xvfb-run >/dev/null || ! command -v xdotool >/dev/null; then
    say "SKIPPED the keyboard run: no Xvfb or xdotool here"
    return
  fi
  player RO_E2E_RUNS=3 RO_E2E_KEEP="$check/keys" bash /tmp/window_play.sh "$game" \
    >"$check/keys.log" 2>&1 || fail "the keyboard run failed: $(tail -15 "$check/keys.log")"
  say "played level 1 with the keyboard alone in a window under Xvfb; its replay replays headless"
}

# Runs inside the private mount namespace: builds the overlay, installs, plays, removes.
inside() {
  local deb="$1" work="$2" hide
  shift 2
  mount -t tmpfs -o size=1g,mode=755 ro-package-check "$work"
  mkdir "$work/upper" "$work/overlay-work" "$work/root"
  mount -t overlay ro-package-root \
    -o "lowerdir=/,upperdir=$work/upper,workdir=$work/overlay-work" "$work/root"
  local root="$work/root"
  mount -t proc proc "$root/proc"
  mount --rbind /dev "$root/dev"
  mount --make-rslave "$root/dev"
  for hide in "$@"; do
    mount -t tmpfs -o size=64k,mode=755 ro-hidden "$root$hide"
  done
  rm -rf "$root/tmp/check" "$root$player_home"
  cp "$deb" "$root/tmp/robo-orchard.deb"
  # The window test, for its keyboard run; the rest of the source tree stays out of reach.
  cp "$e2e_script" "$root/tmp/window_play.sh"

  local list="$work/package-files.txt"
  dpkg-deb -c "$deb" | awk '{ print $NF }' | sed 's|^\./|/|; s|/$||' | grep -v '^/\?$' >"$list"
  local existed="$work/existed-before.txt"
  while IFS= read -r path; do
    if [[ -e "$root$path" || -L "$root$path" ]]; then echo "$path"; fi
  done <"$list" >"$existed"

  in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
    DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8 "$@"; }

  in_root apt-get install -y -q --no-install-recommends /tmp/robo-orchard.deb \
    >"$work/install.log" 2>&1 || fail "apt-get install: $(tail -20 "$work/install.log")"
  in_root dpkg-query -W -f='${Status}\n' robo-orchard | grep -qx 'install ok installed' ||
    fail "dpkg does not list robo-orchard as installed"
  say "apt-get install ./$(basename "$deb") installed $(wc -l <"$list") paths"

  local desktop="/usr/share/applications/$app_id.desktop"
  [[ -f "$root$desktop" ]] || fail "no menu entry at $desktop"
  local exec_line
  exec_line=$(sed -n 's/^Exec=//p' "$root$desktop")
  [[ -n "$exec_line" ]] || fail "the menu entry has no Exec line"
  # The game plays as the player would start it, with nothing of the source tree in reach.
  export -f play_installed_game say fail
  export player_home player_saves
  chroot "$root" /bin/bash -c 'set -euo pipefail; play_installed_game "$1"' bash "$exec_line"

  in_root apt-get purge -y -q robo-orchard >"$work/purge.log" 2>&1 ||
    fail "apt-get purge: $(tail -20 "$work/purge.log")"
  local status
  status=$(in_root dpkg-query -W -f='${Status}' robo-orchard 2>/dev/null || true)
  [[ -z "$status" || "$status" == *" not-installed" ]] ||
    fail "dpkg still knows robo-orchard after the purge: $status"
  # Everything the package brought is gone again; folders it shared with others stay.
  local left=()
  while IFS= read -r path; do
    if grep -qxF "$path" "$existed"; then continue; fi
    if [[ -e "$root$path" || -L "$root$path" ]]; then left+=("$path"); fi
  done <"$list"
  ((${#left[@]} == 0)) || fail "left behind after the purge: ${left[*]}"
  # Nor did it leave anything anywhere else: what changed in the copy is dpkg's and apt's own
  # records and the caches their triggers rebuild.
  local strays records='^/(var/lib/dpkg|var/lib/apt|var/cache|var/log|tmp)/'
  local caches='^/(usr/share/icons/hicolor/icon-theme|usr/share/applications/mimeinfo|etc/ld\.so)\.cache$'
  strays=$(find "$work/upper" -mindepth 1 ! -type d -printf '/%P\n' |
    grep -Ev "$records|$caches" || true)
  [[ -z "$strays" ]] || fail "the install and purge left files outside dpkg's records: $strays"
  say "apt-get purge robo-orchard removed every file it installed"
}

if [[ "${1:-}" == "--inside" ]]; then
  shift
  inside "$@"
  exit
fi

deb="${1:?usage: tools/check-package.sh DEB}"
[[ -f "$deb" ]] || fail "no package at $deb"
deb="$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")"
root="$(cd "$(dirname "$0")/.." && pwd)"
limit="${RO_PACKAGE_CHECK_TIMEOUT:-600}"
start=$SECONDS
for tool in dpkg-deb lintian; do
  command -v "$tool" >/dev/null || fail "$tool is missing (tools/install-deps.sh test installs it)"
done

# The dependencies come from the libraries the binary links (dpkg-shlibdeps), never by hand.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0; do
  grep -qE "(^|, )$lib( |,|$)" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
say "Depends: $depends"

# Errors fail the check; the warnings left are explained in the README ("A desktop release").
lintian_out=$(lintian --fail-on error "$deb" 2>&1) || fail "lintian: $lintian_out"
say "lintian: no error${lintian_out:+; }$(grep -E '^[WE]: ' <<<"$lintian_out" | tr '\n' ' ')"

if [[ "$(id -u)" != 0 ]] || ! unshare -m --propagation private true 2>/dev/null; then
  say "SKIPPED the install: it needs root and a private mount namespace (unshare -m), to install" \
    "into a throwaway overlay of this machine rather than into the machine itself"
  exit 0
fi
work="$(mktemp -d "${TMPDIR:-/tmp}/ro-package-check.XXXXXX")"
trap 'rmdir "$work" 2>/dev/null || rm -rf "$work"' EXIT
trap 'exit 130' INT TERM
# The source tree and the package's build folder are out of the game's reach.
hidden=("$root")
deb_dir="$(dirname "$deb")"
[[ "$deb_dir" == "$root" || "$deb_dir" == "$root"/* ]] || hidden+=("$deb_dir")
status=0
export e2e_script="$root/tests/e2e/window_play.sh"
timeout -k 10 "$limit" unshare -m --propagation private \
  bash "$root/tools/check-package.sh" --inside "$deb" "$work" "${hidden[@]}" || status=$?
if ((status == 124)); then
  fail "still running after ${limit}s"
elif ((status != 0)); then
  fail "exit status $status after $((SECONDS - start))s"
fi
say "passed in $((SECONDS - start))s"
