#!/usr/bin/env bash
# Proves that `make play` works on a machine that has only the play packages: copies the
# working tree's tracked and new files into a fresh folder, hides every file of the test-only
# packages (tools/install-deps.sh --list test-only) in a private mount namespace, and there runs
# `make play` without its apt step, with the game on SDL's offscreen driver for a few frames.
# A machine that already has the test packages would otherwise never notice the play build
# reaching for one of them.
# Usage: tools/check-play-build.sh
# Environment: JOBS (build jobs, default nproc), RO_PLAY_CHECK_TIMEOUT (seconds, default 900)
set -euo pipefail

say() { echo "check-play: $*"; }

# Prints every path that the named installed packages own, sorted; folders end up before what
# they hold.
owned_paths() {
  local p
  for p in "$@"; do
    if dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      dpkg -L "$p"
    fi
  done | grep '^/' | grep -vx '/\.' | LC_ALL=C sort -u
}

# True when everything inside folder $1 is one of the paths listed in file $2. Stops at the
# first stranger, so shared folders such as /usr cost almost nothing.
wholly_owned() {
  find "$1" -mindepth 1 2>/dev/null | awk 'NR == FNR { own[$0]; next } !($0 in own) { bad = 1; exit } END { exit bad }' "$2" -
  return "${PIPESTATUS[1]}"
}

# Whether the symlink $1 ends at a path of the list $2 (the packages' own files), seen through
# the merged /usr that dpkg's lists do not always name.
points_at_owned() {
  local target
  target="$(readlink -f "$1")" || return 1
  grep -qxF -e "$target" -e "${target#/usr}" "$2"
}

# Runs inside the private mount namespace: hides the packages' files, then plays.
inside() {
  local work="$1" jobs="$2"
  shift 2
  local owned="$work/owned.txt"
  owned_paths "$@" >"$owned"

  # A folder that holds nothing else is covered whole by an empty tmpfs; a single file in a
  # shared folder by /dev/null. Mounting follows symlinks, so a link would hide what it points
  # at: a link to another package's file (libz.so of zlib1g-dev names zlib1g's libz.so.1, which
  # every program needs) is left as it is, and counted.
  local path h under files=0 links=0 hidden_dirs=()
  # shellcheck disable=SC2094  # the list is only read, by the loop and by wholly_owned
  while IFS= read -r path; do
    under=""
    for h in "${hidden_dirs[@]}"; do
      if [[ "$path" == "$h"/* ]]; then under=1 && break; fi
    done
    if [[ -n "$under" ]]; then continue; fi
    if [[ -L "$path" ]] && ! points_at_owned "$path" "$owned"; then
      links=$((links + 1))
      continue
    fi
    if [[ -d "$path" && ! -L "$path" ]]; then
      if wholly_owned "$path" "$owned"; then
        mount -t tmpfs -o size=64k,mode=755 ro-hidden "$path"
        hidden_dirs+=("$path")
      fi
    elif [[ -L "$path" && -d "$path" ]]; then
      mount -t tmpfs -o size=64k,mode=755 ro-hidden "$path"
      hidden_dirs+=("$path")
    elif [[ -e "$path" ]]; then
      mount --bind /dev/null "$path"
      files=$((files + 1))
    fi
  done <"$owned"

  # Nothing of theirs may still be readable, or the check proves nothing.
  while IFS= read -r path; do
    if [[ -L "$path" ]] && ! points_at_owned "$path" "$owned"; then continue; fi
    if [[ ! -d "$path" && -s "$path" ]]; then
      say "FAILED: $path is still visible" >&2
      return 1
    fi
  done <"$owned"
  say "hid ${#hidden_dirs[@]} folders and $files files of: $*" \
    "(left $links links to other packages' files)"
  printf '  %s\n' "${hidden_dirs[@]}"

  # The same command the player types, less the apt step that has already run; the variables a
  # calling make passes down would change the clone's build, so they stay out.
  cd "$work/robo-orchard"
  say "make play (without deps-play) in $PWD"
  env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL \
    SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy RO_MAX_FRAMES=30 \
    make -o deps-play play JOBS="$jobs" ARGS="--data-dir $work/data"
}

if [[ "${1:-}" == "--inside" ]]; then
  shift
  inside "$@"
  exit
fi

root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${JOBS:-$(nproc)}"
limit="${RO_PLAY_CHECK_TIMEOUT:-900}"
start=$SECONDS

mapfile -t play_packages < <("$root/tools/install-deps.sh" --list play)
mapfile -t test_only_packages < <("$root/tools/install-deps.sh" --list test-only)
missing=()
for p in "${play_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]} > 0)); then
  say "FAILED: play packages missing: ${missing[*]} (tools/install-deps.sh play installs them)" >&2
  exit 1
fi

# CI runs as root; elsewhere a user namespace gives the same private mounts.
if [[ "$(id -u)" == 0 ]] && unshare -m --propagation private true 2>/dev/null; then
  namespace=(unshare -m --propagation private)
elif unshare -rm --propagation private true 2>/dev/null; then
  namespace=(unshare -rm --propagation private)
else
  say "SKIPPED: this machine allows no private mount namespace (unshare -m and unshare -rm both" \
    "refused), so the play build was not checked"
  exit 0
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/ro-play-check.XXXXXX")"
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM
mkdir "$work/robo-orchard" "$work/data"

# The fresh copy: what git would commit now (tracked files still present, and new files that
# are not ignored), so a local run checks the work in progress and CI checks the commit.
(cd "$root" && git ls-files -z --cached --others --exclude-standard --deduplicate) |
  while IFS= read -r -d '' f; do
    if [[ -e "$root/$f" || -L "$root/$f" ]]; then printf '%s\0' "$f"; fi
  done |
  tar -C "$root" --null -T - -cf - | tar -C "$work/robo-orchard" -xf -
say "copied $(find "$work/robo-orchard" -type f | wc -l) files into $work/robo-orchard"

status=0
timeout -k 10 "$limit" "${namespace[@]}" \
  bash "$work/robo-orchard/tools/check-play-build.sh" --inside "$work" "$jobs" \
  "${test_only_packages[@]}" || status=$?
if ((status == 124)); then
  say "FAILED: still running after ${limit}s" >&2
elif ((status != 0)); then
  say "FAILED (exit status $status) after $((SECONDS - start))s" >&2
else
  say "passed in $((SECONDS - start))s: the play build needs none of the test-only packages"
fi
exit "$status"
