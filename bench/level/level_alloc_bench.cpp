// Heap allocations inside stage.tick() during steady play: level 10 through the course checker's
// schedule, the course scrolling and the robot flying, held and let go. Counted, not timed.
// Ticks that make sprites (a press shoots and leaves a mark, the course being built) are
// counted apart, as is a tick at the clear's peak. Goal: 0 in a steady tick.
//
//   level_alloc_bench [--trace]   --trace prints the call stack of every steady-tick allocation
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "allocation_count.h"
#include "app/robo_orchard_app.h"
#include "checker_schedule.h"
#include "figure.h"
#include "headless_game.h"
#include "level_inspector.h"
#include "peak_moment.h"
#include "ro/engine.h"
#include "ro/null/null_services.h"
#include "tick_by_tick.h"

namespace ro::bench {
namespace {

using Inspect = game::LevelLayerInspector;

struct Counts {
  std::int64_t steadyTicks = 0, heldTicks = 0, steadyAllocations = 0, worstSteadyTick = 0;
  std::int64_t makingTicks = 0, makingAllocations = 0;
};

game::LevelLayer& levelOn(Stage& stage) {
  auto* layer = dynamic_cast<game::LevelLayer*>(stage.runningScene()->children().front().get());
  if (!layer) throw std::runtime_error("no level on stage");
  return *layer;
}

Counts countSteadyPlay(bool trace) {
  // Services that keep nothing, so the count is the engine's and the game's alone.
  null::NullServices quiet;
  Engine engine(RO_ASSET_DIR, quiet.services());
  game::RoboOrchardApp app(engine, 10);
  app.initContextAttributes();
  app.launchFinished();
  Counts c;
  bool held = false;
  playTickByTick(engine.stage(), checkerSchedule(10), [&](Stage& stage, const TickInput& input) {
    const std::int64_t nodes = engine.liveNodeCount();
    const bool steadyCandidate = stage.tickIndex() >= 2 && !input.touchBegan;
    AllocationCount::setTracing(trace && steadyCandidate);
    AllocationCount::begin();
    stage.tick();
    const std::int64_t n = AllocationCount::end();
    AllocationCount::setTracing(false);
    if (input.touchBegan) held = true;
    if (input.touchEnded) held = false;
    if (Inspect::cleared(levelOn(stage))) return false;
    if (steadyCandidate && engine.liveNodeCount() <= nodes) {
      ++c.steadyTicks;
      if (held) ++c.heldTicks;
      c.steadyAllocations += n;
      c.worstSteadyTick = std::max(c.worstSteadyTick, n);
    } else {
      ++c.makingTicks;
      c.makingAllocations += n;
    }
    return true;
  });
  return c;
}

std::int64_t countPeakTicks(int ticks) {
  HeadlessGame game(10);
  reachCoursePeak(game);
  std::int64_t total = 0;
  for (int i = 0; i < ticks; ++i) {
    AllocationCount::begin();
    game.stage().tick();
    total += AllocationCount::end();
  }
  return total;
}

}  // namespace
}  // namespace ro::bench

int main(int argc, char** argv) {
  using namespace ro::bench;
  const bool trace = argc > 1 && std::strcmp(argv[1], "--trace") == 0;
  const Counts c = countSteadyPlay(trace);
  const std::int64_t peak = countPeakTicks(kPeakTicks);
  std::printf("steady ticks %lld (held %lld, let go %lld): %lld allocations, at most %lld in one\n",
              static_cast<long long>(c.steadyTicks), static_cast<long long>(c.heldTicks),
              static_cast<long long>(c.steadyTicks - c.heldTicks),
              static_cast<long long>(c.steadyAllocations),
              static_cast<long long>(c.worstSteadyTick));
  std::printf("ticks that make sprites %lld: %lld allocations\n",
              static_cast<long long>(c.makingTicks), static_cast<long long>(c.makingAllocations));
  std::printf("peak ticks %d (1 or 2 flakes made in each): %.1f allocations a tick\n", kPeakTicks,
              static_cast<double>(peak) / kPeakTicks);
  printFigure(
      "heap allocations in one tick of steady play (level 10)",
      std::to_string(c.worstSteadyTick) + " (over " + std::to_string(c.steadyTicks) + " ticks)",
      formatted("a tick that makes sprites: %.0f",
                c.makingTicks ? static_cast<double>(c.makingAllocations) / c.makingTicks : 0.0),
      "0", c.worstSteadyTick == 0);
  return 0;
}
