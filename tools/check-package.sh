#!/usr/bin/env bash
# Proves a Debian package works as its user meets it: lintian finds no error in it, then
# `apt-get install ./….deb` installs it, it is used from the installed files, and `apt-get purge`
# removes it leaving nothing of it behind.
#
# The game (robo-orchard_….deb) starts from its menu entry's Exec line, plays headless from the
# installed files and plays level 1 with the keyboard alone in a window under Xvfb (replaying
# that run headless). The leaderboard server (robo-orchard-server_….deb) has its systemd unit
# rated by `systemd-analyze security`, is started from the unit's ExecStart as the unit's user
# (systemd does not run as PID 1 here), answers its health check, verifies and keeps REPLAY, a
# genuine run, and ends on SIGTERM.
#
# The install happens in a throwaway copy of this machine, so the machine itself never changes:
# in a private mount namespace the root file system is overlaid with an empty tmpfs (every write
# lands there), and apt runs chrooted into the overlay. Other tests, other checkouts and the
# machine's own dpkg never see the package, and the copy goes when the check ends. The source
# and build folders are hidden inside it, so the package can only find what it installed.
#
# Usage: tools/check-package.sh DEB [REPLAY]   (REPLAY for the server's package)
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

# The installed server, inside the installed copy: its unit's sandbox rated, then its unit's
# command run by hand as the unit's user, in its working directory, in a network namespace of its
# own (so that the unit's port is free whatever else this machine runs; without systemd's
# sandbox), and proven by tools/server-smoke.sh: health, one genuine run, SIGTERM.
use_installed_server() {
  local replay="$1" unit=/usr/lib/systemd/system/robo-orchard-server.service check=/tmp/check
  mkdir -p "$check"
  [[ -f "$unit" ]] || fail "no unit at $unit"
  local rating
  # 20 is an exposure of 2.0: a sandbox loosened past that fails the check.
  rating=$(systemd-analyze security --offline=true --threshold=20 "$unit" 2>&1) ||
    fail "systemd-analyze security: $(tail -3 <<<"$rating")"
  say "systemd-analyze security: $(grep -o 'Overall exposure level.*' <<<"$rating")"

  local user workdir state
  user=$(sed -n 's/^User=//p' "$unit")
  workdir=$(sed -n 's/^WorkingDirectory=//p' "$unit")
  state=/var/lib/$(sed -n 's/^StateDirectory=//p' "$unit")
  id "$user" >/dev/null 2>&1 || fail "the package made no user $user"
  [[ "$(stat -c %U "$state")" == "$user" ]] || fail "$state does not belong to $user"
  export unit user workdir state replay check
  unshare --net bash -c 'set -euo pipefail; ip link set lo up; serve_as_the_unit' ||
    fail "the installed server failed"
  [[ "$(stat -c %U "$state/leaderboard.db")" == "$user" ]] ||
    fail "the database in $state is not $user's"
  say "the unit's ExecStart served as $user from $workdir, kept the run in $state/leaderboard.db"
}

serve_as_the_unit() {
  local uid gid exec_start
  uid=$(id -u "$user")
  gid=$(id -g "$user")
  read -ra exec_start <<<"$(sed -n 's/^ExecStart=//p' "$unit")"
  cd "$workdir"
  bash /tmp/server-smoke.sh "$replay" "$check" \
    setpriv --reuid="$uid" --regid="$gid" --clear-groups env -i "${exec_start[@]}"
}

# Runs inside the private mount namespace: builds the overlay, installs, uses, removes.
inside() {
  local deb="$1" work="$2" hide package
  shift 2
  package=$(dpkg-deb -f "$deb" Package)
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
  cp "$deb" "$root/tmp/$package.deb"
  # The window test, for the game's keyboard run, and the server's smoke test and genuine run;
  # the rest of the source tree stays out of reach.
  cp "$e2e_script" "$root/tmp/window_play.sh"
  cp "$smoke_script" "$root/tmp/server-smoke.sh"
  [[ -z "${RO_CHECK_REPLAY:-}" ]] || cp "$RO_CHECK_REPLAY" "$root/tmp/run.replay"

  local list="$work/package-files.txt"
  dpkg-deb -c "$deb" | awk '{ print $NF }' | sed 's|^\./|/|; s|/$||' | grep -v '^/\?$' >"$list"
  local existed="$work/existed-before.txt"
  while IFS= read -r path; do
    if [[ -e "$root$path" || -L "$root$path" ]]; then echo "$path"; fi
  done <"$list" >"$existed"

  in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
    DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8 "$@"; }

  in_root apt-get install -y -q --no-install-recommends "/tmp/$package.deb" \
    >"$work/install.log" 2>&1 || fail "apt-get install: $(tail -20 "$work/install.log")"
  in_root dpkg-query -W -f='${Status}\n' "$package" | grep -qx 'install ok installed' ||
    fail "dpkg does not list $package as installed"
  say "apt-get install ./$(basename "$deb") installed $(wc -l <"$list") paths"

  export -f say fail
  if [[ "$package" == robo-orchard-server ]]; then
    export -f use_installed_server serve_as_the_unit
    chroot "$root" /bin/bash -c 'set -euo pipefail; use_installed_server /tmp/run.replay'
  else
    local desktop="/usr/share/applications/$app_id.desktop"
    [[ -f "$root$desktop" ]] || fail "no menu entry at $desktop"
    local exec_line
    exec_line=$(sed -n 's/^Exec=//p' "$root$desktop")
    [[ -n "$exec_line" ]] || fail "the menu entry has no Exec line"
    # The game plays as the player would start it, with nothing of the source tree in reach.
    export -f play_installed_game
    export player_home player_saves
    chroot "$root" /bin/bash -c 'set -euo pipefail; play_installed_game "$1"' bash "$exec_line"
  fi

  in_root apt-get purge -y -q "$package" >"$work/purge.log" 2>&1 ||
    fail "apt-get purge: $(tail -20 "$work/purge.log")"
  local status
  status=$(in_root dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ -z "$status" || "$status" == *" not-installed" ]] ||
    fail "dpkg still knows $package after the purge: $status"
  # Everything the package brought is gone again; folders it shared with others stay.
  local left=()
  while IFS= read -r path; do
    if grep -qxF "$path" "$existed"; then continue; fi
    if [[ -e "$root$path" || -L "$root$path" ]]; then left+=("$path"); fi
  done <"$list"
  ((${#left[@]} == 0)) || fail "left behind after the purge: ${left[*]}"
  # Nor did it leave anything anywhere else: what changed in the copy is dpkg's and apt's own
  # records, the caches their triggers rebuild and /run, which every boot empties; and the
  # server's system user, which stays as Debian keeps system users, and nothing else in the
  # account files (with their lock file).
  local strays records='^/(var/lib/dpkg|var/lib/apt|var/cache|var/log|tmp|run)/'
  local caches='^/(usr/share/icons/hicolor/icon-theme|usr/share/applications/mimeinfo|etc/ld\.so)\.cache$'
  local accounts='^$' file
  if [[ "$package" == robo-orchard-server ]]; then
    accounts='^/etc/((passwd|group|shadow|gshadow|subuid|subgid)-?|\.pwd\.lock)$'
    for file in passwd group shadow gshadow; do
      diff <(grep -v "^$package:" "$root/etc/$file") "/etc/$file" >/dev/null ||
        fail "/etc/$file changed beyond the user $package"
    done
  fi
  strays=$(find "$work/upper" -mindepth 1 ! -type d -printf '/%P\n' |
    grep -Ev "$records|$caches|$accounts" || true)
  [[ -z "$strays" ]] || fail "the install and purge left files outside dpkg's records: $strays"
  say "apt-get purge $package removed every file it installed"
}

if [[ "${1:-}" == "--inside" ]]; then
  shift
  inside "$@"
  exit
fi

deb="${1:?usage: tools/check-package.sh DEB [REPLAY]}"
[[ -f "$deb" ]] || fail "no package at $deb"
deb="$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")"
root="$(cd "$(dirname "$0")/.." && pwd)"
limit="${RO_PACKAGE_CHECK_TIMEOUT:-600}"
start=$SECONDS
for tool in dpkg-deb lintian; do
  command -v "$tool" >/dev/null || fail "$tool is missing (tools/install-deps.sh test installs it)"
done

# The dependencies come from the libraries the binary links (dpkg-shlibdeps), never by hand.
package=$(dpkg-deb -f "$deb" Package)
case "$package" in
  robo-orchard) needed=(libc6 libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0) ;;
  robo-orchard-server)
    needed=(libc6 libsqlite3-0 libpq5 adduser)
    [[ -f "${2:-}" ]] || fail "the server's package is checked with a genuine run: DEB REPLAY"
    RO_CHECK_REPLAY="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
    export RO_CHECK_REPLAY
    for tool in curl ip systemd-analyze; do
      command -v "$tool" >/dev/null || fail "$tool is missing (tools/install-deps.sh test installs it)"
    done
    ;;
  *) fail "$deb is not a package of this project: $package" ;;
esac
depends=$(dpkg-deb -f "$deb" Depends)
for lib in "${needed[@]}"; do
  grep -qE "(^|, )$lib( |,|$)" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
say "Depends: $depends"

# Errors fail the check; the warnings left are explained in the README ("A desktop release").
# The binaries are hardened by the build (cmake/hardening.cmake): not even lintian's remarks on
# hardening may come back.
lintian_out=$(lintian --display-info --fail-on error "$deb" 2>&1) || fail "lintian: $lintian_out"
! grep -E '^[EWI]: .*hardening-' <<<"$lintian_out" || fail "lintian: the binaries are not hardened"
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
export e2e_script="$root/tests/e2e/window_play.sh" smoke_script="$root/tools/server-smoke.sh"
timeout -k 10 "$limit" unshare -m --propagation private \
  bash "$root/tools/check-package.sh" --inside "$deb" "$work" "${hidden[@]}" || status=$?
if ((status == 124)); then
  fail "still running after ${limit}s"
elif ((status != 0)); then
  fail "exit status $status after $((SECONDS - start))s"
fi
say "passed in $((SECONDS - start))s"
