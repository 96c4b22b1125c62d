// What saving costs the game thread. A level clear writes LV10CLEAR, TRY and NHIGH_SCORE10, each
// followed by a flush: the longest tick among the ticks that write and the half second after
// them, with the real store file in its background mode on a real folder, beside the same with
// the store saving inside flush() (the synchronous mode, the reference). And the main menu,
// which writes an unchanged SOUND and flushes every tick: the system calls its flushes make,
// beside those of one flush with a change. Goals: a longest tick of at most 2 ms; 0 calls.
//
//   level_save_bench [repeats]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "checker_schedule.h"
#include "figure.h"
#include "headless_game.h"
#include "level_inspector.h"
#include "ro/instrumented_file_ops.h"
#include "tick_by_tick.h"

namespace ro::bench {
namespace {

// Ticks that count as "while saving" after each tick that writes.
constexpr std::int64_t kSavingTicks = 30;

struct Saving {
  double longestMs = 0;  // over the ticks that write and the ones after
  int writingTicks = 0;
  double steadyMedianMs = 0;  // every other tick, for scale
};

Saving clearLevel10(bool synchronous) {
  HeadlessGame game(10, {.synchronous = synchronous});
  std::vector<double> ms(1, 0.0);  // by tick index; tick 0 is the start-up
  playTickByTick(game.stage(), checkerSchedule(10), [&](Stage& stage, const TickInput&) {
    const auto start = std::chrono::steady_clock::now();
    stage.tick();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
    return true;
  });
  if (!game::LevelLayerInspector::cleared(game.layer())) {
    throw std::runtime_error("the schedule did not clear level 10");
  }
  std::vector<bool> saving(ms.size(), false);
  Saving s;
  std::int64_t last = -1;
  for (const std::int64_t t : game.trace().writeTicks()) {
    if (t == 0 || t == last) continue;  // the level's set-up writes before the first tick
    last = t;
    ++s.writingTicks;
    for (std::int64_t k = t; k < t + kSavingTicks && k < static_cast<std::int64_t>(ms.size()); ++k)
      saving[static_cast<std::size_t>(k)] = true;
  }
  std::vector<double> others;
  for (std::size_t k = 1; k < ms.size(); ++k) {
    if (saving[k]) {
      s.longestMs = std::max(s.longestMs, ms[k]);
    } else {
      others.push_back(ms[k]);
    }
  }
  s.steadyMedianMs = spreadOf(others).median;
  return s;
}

struct MenuCalls {
  int unchangedFlushes = 0;
  int unchangedCalls = 0;
  int changedFlushCalls = 0;
};

// From the loading screen into the main menu, then counts while it writes and flushes.
MenuCalls menuFlushes() {
  InstrumentedFileOps ops;
  HeadlessGame game(0, {.synchronous = true, .ops = &ops});
  game.run("wait 8\n");  // the loading screen and the fade into the menu
  ops.resetCounts();
  const std::size_t writesBefore = game.trace().writeTicks().size();
  game.ticks(300);
  MenuCalls m;
  m.unchangedFlushes = static_cast<int>(game.trace().writeTicks().size() - writesBefore);
  m.unchangedCalls = ops.totalCount();
  ops.resetCounts();
  game.run("put TRY 5\n");  // a real change: one write and one flush
  m.changedFlushCalls = ops.totalCount();
  return m;
}

}  // namespace
}  // namespace ro::bench

int main(int argc, char** argv) {
  using namespace ro::bench;
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::vector<double> background, synchronous;
  Saving last;
  for (int r = 0; r < repeats; ++r) {
    last = clearLevel10(false);
    background.push_back(last.longestMs);
    synchronous.push_back(clearLevel10(true).longestMs);
  }
  const Spread b = spreadOf(background), s = spreadOf(synchronous);
  std::printf("level 10 clear, %d ticks write, each with the %lld ticks after: longest tick\n",
              last.writingTicks, static_cast<long long>(kSavingTicks));
  std::printf("  background store   median %7.3f ms  worst %7.3f ms  (%d runs)\n", b.median, b.max,
              repeats);
  std::printf("  synchronous store  median %7.3f ms  worst %7.3f ms\n", s.median, s.max);
  std::printf("  any other tick     median %7.3f ms\n", last.steadyMedianMs);
  const MenuCalls m = menuFlushes();
  std::printf(
      "main menu: %d unchanged writes and flushes made %d system calls; one flush with a "
      "change makes %d\n",
      m.unchangedFlushes, m.unchangedCalls, m.changedFlushCalls);
  printFigure(
      "system calls of a flush with nothing changed (main menu, 300 ticks)",
      std::to_string(m.unchangedCalls) + " in " + std::to_string(m.unchangedFlushes) + " flushes",
      std::to_string(m.changedFlushCalls) + " for one flush with a change", "0",
      m.unchangedCalls == 0 && m.unchangedFlushes > 0);
  printFigure("longest tick while a level clear is saved (background store)",
              formatted("%.3f ms", b.max), formatted("synchronous store %.3f ms", s.max), "≤ 2 ms",
              b.max <= 2.0);
  return 0;
}
