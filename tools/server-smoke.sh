#!/usr/bin/env bash
# Starts a leaderboard server with the command given and proves it serves: its "listening on"
# line comes (30 s at most), its health is ok on every count, REPLAY (a genuine run) sent as a
# new player's is verified and kept, and SIGTERM ends it with status 0. The package check and the
# install test run it on an installed server; it talks to the address the server prints.
#
# Usage: tools/server-smoke.sh REPLAY SCRATCH COMMAND...   (SCRATCH: a folder for its files)
set -euo pipefail

say() { echo "server-smoke: $*"; }
fail() {
  say "FAILED: $*" >&2
  exit 1
}

replay="${1:?usage: server-smoke.sh REPLAY SCRATCH COMMAND...}"
scratch="${2:?}"
shift 2
(($# > 0)) || fail "no command"
mkdir -p "$scratch"

"$@" >"$scratch/server.out" 2>"$scratch/server.err" &
pid=$!
trap 'kill -KILL "$pid" 2>/dev/null || true' EXIT
address=""
for ((tries = 0; tries < 300; ++tries)); do
  address=$(sed -n 's/^listening on \([^ ]*\) .*/\1/p' "$scratch/server.out")
  [[ -z "$address" ]] || break
  kill -0 "$pid" 2>/dev/null || fail "the server exited: $(cat "$scratch/server.err")"
  sleep 0.1
done
[[ -n "$address" ]] || fail "the server did not start in 30 s: $(cat "$scratch/server.err")"

health=$(curl -sS -f --max-time 10 "http://$address/v1/health") || fail "health: $health"
[[ "$health" == *'"database":"ok"'*'"disk":"ok"'*'"verifiers":"ok"'* ]] || fail "health: $health"
say "$address: $health"

# The run's text as a JSON string (a replay is lines of printable ASCII).
text=$(sed -e 's/\\/\\\\/g' -e 's/"/\\"/g' "$replay" | awk '{ printf "%s\\n", $0 }')
printf '{"player":"%s","secret":"%s","name":"Smoke Test","replay":"%s"}' \
  0123456789abcdef0123456789abcdef "$(printf 'c%.0s' {1..64})" "$text" >"$scratch/run.json"
answer=$(curl -sS --max-time 30 -H 'Content-Type: application/json' \
  --data-binary @"$scratch/run.json" "http://$address/v1/runs") || fail "POST /v1/runs: $answer"
[[ "$answer" == *'"result":"accepted"'* ]] || fail "the run was not accepted: $answer"
say "the genuine run was verified and kept: $answer"

kill -TERM "$pid"
status=0
wait "$pid" || status=$?
trap - EXIT
((status == 0)) || fail "the server exited with $status on SIGTERM: $(cat "$scratch/server.err")"
say "SIGTERM ended it with status 0"
