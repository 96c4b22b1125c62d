// One stage tick at the worst moment of play, level 10 with its whole course scrolling while a
// clear's shine shower is at its height (about 700 flakes), beside a tick of steady play in the
// same level. Goal: at most 0.1 ms a tick.
//
//   level_tick_bench [repeats]   each repeat plays a fresh game to the moment and times its ticks
//   RO_BENCH_SAMPLES=1           also prints every tick of the peak, in microseconds
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "checker_schedule.h"
#include "figure.h"
#include "headless_game.h"
#include "level_inspector.h"
#include "peak_moment.h"
#include "tick_by_tick.h"

namespace ro::bench {
namespace {

using Inspect = game::LevelLayerInspector;

double timedTick(Stage& stage) {
  const auto start = std::chrono::steady_clock::now();
  stage.tick();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
      .count();
}

// The ticks of the peak, each checked to be one: the course whole and moving, the shower full.
void timePeak(std::vector<double>& out) {
  HeadlessGame game(10);
  reachCoursePeak(game);
  for (int i = 0; i < kPeakTicks; ++i) {
    out.push_back(timedTick(game.stage()));
    const game::LevelLayer& layer = game.layer();
    if (Inspect::coursePieces(layer) != 27 || !Inspect::scrolling(layer) ||
        Inspect::flakes(layer) < 690) {
      throw std::runtime_error("the peak did not hold: the course or the shower changed");
    }
  }
}

void timeScheduledPeak(std::vector<double>& out) {
  HeadlessGame game(10);
  reachScheduledClearPeak(game);
  if (!Inspect::cleared(game.layer())) throw std::runtime_error("the schedule did not clear");
  for (int i = 0; i < kPeakTicks; ++i) out.push_back(timedTick(game.stage()));
}

// Steady play: every tick of the checker's schedule from the built course to the clear, touches
// and shots included, as a player's run has them.
void timeSteadyPlay(std::vector<double>& out) {
  HeadlessGame game(10);
  playTickByTick(game.stage(), checkerSchedule(10), [&](Stage& stage, const TickInput&) {
    const double us = timedTick(stage);
    // The clear's own tick saves the clear to disk; that is the saving bench's to measure.
    if (Inspect::cleared(game.layer())) return false;
    if (stage.tickIndex() > 2) out.push_back(us);
    return true;
  });
  if (!Inspect::cleared(game.layer())) throw std::runtime_error("the schedule did not clear");
}

}  // namespace
}  // namespace ro::bench

int main(int argc, char** argv) {
  using namespace ro::bench;
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  std::vector<double> peak, scheduled, steady;
  for (int r = 0; r < repeats; ++r) {
    timePeak(peak);
    timeScheduledPeak(scheduled);
    timeSteadyPlay(steady);
  }
  if (std::getenv("RO_BENCH_SAMPLES")) {
    for (double us : peak) std::printf("%.1f ", us);
    std::printf("\n");
  }
  const Spread p = spreadOf(peak), s = spreadOf(scheduled), d = spreadOf(steady);
  std::printf("%-58s median %7.1f us  max %7.1f us  (%zu ticks)\n",
              "peak: course of 27 pieces scrolling, 700 flakes", p.median, p.max, peak.size());
  std::printf("%-58s median %7.1f us  max %7.1f us  (%zu ticks)\n",
              "peak reached by the checker's schedule (course gone)", s.median, s.max,
              scheduled.size());
  std::printf("%-58s median %7.1f us  max %7.1f us  (%zu ticks)\n",
              "steady play: level 10 by the checker's schedule", d.median, d.max, steady.size());
  printFigure("one tick at the worst moment (level 10, course + 700-flake shower)",
              formatted("%.3f ms", p.median / 1000) + formatted(" (max %.3f)", p.max / 1000),
              formatted("steady-play tick %.3f ms", d.median / 1000), "≤ 0.1 ms", p.median <= 100);
  return 0;
}
