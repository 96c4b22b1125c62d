#include "peak_moment.h"

#include "checker_schedule.h"
#include "level_inspector.h"

namespace ro::bench {

namespace {
// The clear runs after this tick; the shower's first flakes come in the next one.
constexpr std::int64_t kClearTick = 10;
// The prompt is tapped this many ticks after the clear. The course is built one tick after the
// tap and its first apple reaches the robot about 390 ticks later, which ends the run; a tap
// 80 ticks after the clear puts that after the shower has filled up (7 s, 420 ticks).
constexpr std::int64_t kPromptAfterClear = 80;
// The first tick of the peak: the shower has made flakes for over 7 s.
constexpr std::int64_t kPeakTick = kClearTick + 430;
}  // namespace

void reachCoursePeak(HeadlessGame& game) {
  game.ticks(kClearTick - game.stage().tickIndex());
  game::LevelLayerInspector::clear(game.layer());
  game.ticks(kPromptAfterClear - 1);
  game.run("tap 400 240\n");
  game.ticks(kPeakTick - 1 - game.stage().tickIndex());
}

void reachScheduledClearPeak(HeadlessGame& game) { game.run(checkerSchedule(10) + "wait 7.5\n"); }

}  // namespace ro::bench
