#!/usr/bin/env bash
# Installs the server's component alone into a fresh prefix, as `cmake --install --component
# server` does for an operator, and checks what lands there: the binary, the game's files it
# replays runs with (the game itself not installed), the systemd unit, the manual page, the
# PostgreSQL set-up script and the licences. Then the installed server, given no --assets,
# verifies and keeps a genuine run of level 1 that the build's game writes (tools/server-smoke.sh).
#
#   installed_server.sh BUILD_DIR SOURCE_DIR WORK_DIR
set -euo pipefail

build=${1:?usage: installed_server.sh BUILD_DIR SOURCE_DIR WORK_DIR}
source=${2:?}
work=${3:?}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

rm -rf "$work"
mkdir -p "$work"
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" --component server >"$work/install.log" ||
  fail "cmake --install --component server: $(cat "$work/install.log")"

doc=share/doc/robo-orchard-server
for f in bin/robo-orchard-server lib/systemd/system/robo-orchard-server.service \
  share/man/man8/robo-orchard-server.8.gz "$doc/postgresql-setup.sql" "$doc/copyright" \
  "$doc/LICENSE" "$doc/LICENSE-assets" "$doc/Ponderosa-LICENSE.txt" "$doc/changelog.gz"; do
  [[ -f "$prefix/$f" ]] || fail "$f was not installed"
done
[[ -x "$prefix/bin/robo-orchard-server" ]] || fail "bin/robo-orchard-server is not executable"
for f in bin/robo-orchard share/robo-orchard; do
  [[ ! -e "$prefix/$f" ]] || fail "the server's component installed the game's $f"
done
[[ ! -L "$prefix/share/robo-orchard-server" ]] || fail "share/robo-orchard-server is a link"
diff -r -x README.md "$source/assets" "$prefix/share/robo-orchard-server" >/dev/null ||
  fail "share/robo-orchard-server differs from assets/"
# The unit starts the installed binary's path as the package installs it.
grep -qx 'ExecStart=/usr/bin/robo-orchard-server .*' \
  "$prefix/lib/systemd/system/robo-orchard-server.service" || fail "the unit's ExecStart"

"$build/main/robo-orchard" --check-courses --level 1 --out "$work/runs" >"$work/runs.log" 2>&1 ||
  fail "--check-courses --level 1: $(cat "$work/runs.log")"
(cd "$work" && "$source/tools/server-smoke.sh" "$work/runs/level1.replay" "$work/smoke" \
  "$prefix/bin/robo-orchard-server" --db "sqlite:$work/board.db" --listen 127.0.0.1:0 \
  --workers 2) || fail "the installed server"
echo "installed server OK in $prefix"
