#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time, starting from its
# committed corpus (which holds every input that once found a fault, as a regression case).
# Usage: tools/run-fuzzers.sh [SECONDS_PER_TARGET]   (default 30; a target may ask for more)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-30}"
build=build/fuzz
# target:folder[:least seconds] — what clients send the server, and replays, get a full minute at
# least.
targets=(obb2_fuzz:geometry progress_parser_fuzz:store script_parser_fuzz:script
  replay_parser_fuzz:replay:60 server_request_fuzz:server:60 replay_verify_fuzz:verify:60)

cmake --preset fuzz >/dev/null
names=()
for entry in "${targets[@]}"; do names+=("${entry%%:*}"); done
cmake --build "$build" --target "${names[@]}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for entry in "${targets[@]}"; do
  IFS=: read -r target folder least <<<"$entry"
  run_seconds=$((seconds > ${least:-0} ? seconds : ${least:-0}))
  binary="$(find "$build/fuzz/$folder" -maxdepth 1 -name "$target" -type f)"
  # libFuzzer adds what it finds to the corpus folder it is given: give it a copy.
  cp -r "fuzz/$folder/corpus" "$work/$folder"
  echo "fuzzing $target for ${run_seconds}s"
  (cd "$work" && "$OLDPWD/$binary" -max_total_time="$run_seconds" -print_final_stats=1 \
     -artifact_prefix="$work/$folder-" "$work/$folder" 2>&1 | tail -n 4)
  if compgen -G "$work/$folder-crash-*" >/dev/null; then
    echo "fuzzing $target found a crash: keep the input in fuzz/$folder/corpus/ once fixed" >&2
    cp "$work/$folder"-crash-* . 2>/dev/null || true
    exit 1
  fi
done
