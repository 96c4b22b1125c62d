#!/usr/bin/env bash
# Builds the Release benchmarks, runs every one of them and prints the README's performance
# table (Markdown) on stdout; each benchmark's own output goes to stderr as it runs.
#
# Usage: tools/bench-report.sh [BUILD_DIR]   (default build/bench)
#
# The window figures are taken on SDL's offscreen video driver, and again under Xvfb (x11) when
# Xvfb is installed. The figures are ratios and counts taken beside their reference in the same
# run, but the absolute times depend on the machine and on what else it is doing: run it on a
# quiet machine.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build/bench}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" >/dev/null

export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
figures="$(mktemp)" output="$(mktemp)"
trap 'rm -f "$figures" "$output"' EXIT

# Runs a benchmark, showing its output and keeping its figure lines.
run() {
  echo "== $*" >&2
  if ! "$@" 2>&1 | tee "$output" >&2; then
    echo "benchmark failed: $*" >&2
    exit 1
  fi
  grep '^figure |' "$output" >>"$figures"
}

bench="$build/bench"
SDL_VIDEODRIVER=offscreen run "$bench/level/level_tick_bench"
SDL_VIDEODRIVER=offscreen run "$bench/level/level_draw_bench"
SDL_VIDEODRIVER=offscreen run "$bench/pacing/pacing_bench"
run "$bench/level/level_run_bench"
run "$bench/level/level_alloc_bench"
run "$bench/level/level_save_bench"
SDL_VIDEODRIVER=offscreen run "$bench/startup/startup_bench"
SDL_VIDEODRIVER=offscreen run "$bench/startup/memory_bench"
if command -v xvfb-run >/dev/null; then
  # A server of its own, so that a display already open elsewhere does not change the figures.
  SDL_VIDEODRIVER=x11 run xvfb-run -a -s "-screen 0 1024x768x24" "$bench/level/level_draw_bench"
  SDL_VIDEODRIVER=x11 run xvfb-run -a -s "-screen 0 1024x768x24" "$bench/pacing/pacing_bench"
  # The software renderer at the window sizes players open, up to 2400 × 1440.
  SDL_VIDEODRIVER=x11 run xvfb-run -a -s "-screen 0 2560x1600x24" "$bench/draw/window_scale_bench"
  SDL_VIDEODRIVER=x11 run xvfb-run -a -s "-screen 0 1024x768x24" "$bench/startup/startup_bench"
  SDL_VIDEODRIVER=x11 run xvfb-run -a -s "-screen 0 1024x768x24" "$bench/startup/memory_bench"
else
  echo "no Xvfb: the x11 figures are left out" >&2
fi

# The older benchmarks, for their own lines: 1000 sprites drawn and ticked, the store, headless
# speed through the menus, the course checker.
for b in draw/draw_bench tick/tick_bench store/store_bench headless/headless_bench \
         course_check/course_check_bench; do
  echo "== $b" >&2
  SDL_VIDEODRIVER=offscreen "$bench/$b" >&2
done

echo "| measure | ours | reference (same run) | goal | met |"
echo "|---|---|---|---|---|"
sed -e 's/^figure | /| /' -e 's/$/ |/' "$figures"
