// The recorder on its own: run ticks counted from the set-up, a tick without time noted before
// that tick's touches, a state hash for each second begun, one replay a run, and no replay at all
// of a run a replay could not hold.
#include "replay/run_recorder.h"

#include <gtest/gtest.h>

#include <cmath>

#include "levels/level_table.h"
#include "replay/course_id.h"

namespace game {
namespace {

using K = ReplayEvent::Kind;

class RecorderTest : public ::testing::Test {
 protected:
  // Set up in stage tick 100, as a level opened from the level select would be.
  RecorderTest() {
    recorder.start(*levelRecord(4), 100, {.seed = 77, .sound = 1, .attempt = 3, .best = 2});
  }
  RunRecorder recorder;
};

TEST_F(RecorderTest, CountsFromTheSetUpAndNotesAStillTickBeforeItsTouches) {
  recorder.touch(101, true, {0, {400, 240}});
  recorder.touch(150, false, {0, {401, 239}});
  recorder.touch(150, true, {7, {10.5f, 20}});
  recorder.noElapsedTime(150);  // the update comes after the tick's touches
  const auto replay = recorder.finish(160, 3, true);
  ASSERT_TRUE(replay);
  EXPECT_EQ(replay->level, 4);
  EXPECT_EQ(replay->course, courseId(*levelRecord(4)));
  EXPECT_EQ(replay->seed, 77);
  EXPECT_EQ(replay->sound, 1);
  EXPECT_EQ(replay->attempt, 3);
  EXPECT_EQ(replay->best, 2);
  EXPECT_EQ(replay->ticks, 60);
  EXPECT_EQ(replay->score, 3);
  EXPECT_TRUE(replay->cleared);
  EXPECT_EQ(replay->events, (std::vector<ReplayEvent>{{1, K::Down, 0, 400, 240},
                                                      {50, K::Resume},
                                                      {50, K::Up, 0, 401, 239},
                                                      {50, K::Down, 7, 10.5f, 20}}));
}

// Seconds end at run ticks 60, 120, …; the last, begun, ends with the run. The set-up's own tick
// is no tick of the run.
TEST_F(RecorderTest, KeepsAStateHashForEverySecondBegunAsItsLastTickLeftIt) {
  StateDigest expected;
  std::vector<std::uint32_t> seconds;
  recorder.tickState(100, 999, false);
  for (std::int64_t run = 1; run <= 130; ++run) {
    recorder.tickState(100 + run, static_cast<std::uint64_t>(run * 7), false);
    expected.add(static_cast<std::uint64_t>(run * 7), false);
    if (run % 60 == 0 || run == 130) seconds.push_back(expected.runSample());
    if (run == 90) {
      EXPECT_EQ(recorder.stateHashesSoFar(),
                (std::vector<std::uint32_t>{seconds[0], expected.runSample()}));
    }
  }
  const auto replay = recorder.finish(230, 0, false);
  ASSERT_TRUE(replay);
  EXPECT_EQ(replay->format, kReplayFormatVersion);
  EXPECT_EQ(replay->rules, kRulesVersion);
  EXPECT_EQ(replay->stateHashes, seconds);
  EXPECT_EQ(recorder.digest().run(), expected.run()) << "kept for the replay player";
}

TEST_F(RecorderTest, OnlyTheFirstPanelGivesTheRunsReplay) {
  recorder.touch(101, true, {0, {400, 240}});
  EXPECT_TRUE(recorder.finish(130, 1, true));
  recorder.touch(140, true, {0, {400, 240}});
  EXPECT_FALSE(recorder.finish(190, 1, false)) << "a game over after the clear is the same run";
}

TEST_F(RecorderTest, AStillSetUpTickChangesNothing) {
  recorder.noElapsedTime(100);
  const auto replay = recorder.finish(130, 0, false);
  ASSERT_TRUE(replay);
  EXPECT_TRUE(replay->events.empty());
}

// Each would make a file that could not be read back, or played back to the same end.
TEST_F(RecorderTest, ARunAReplayCannotHoldIsNotKept) {
  const struct {
    const char* name;
    std::function<void(RunRecorder&)> play;
    std::int64_t panelTick;
  } cases[] = {
      {"a touch in the set-up's own tick",
       [](RunRecorder& r) {
         r.touch(100, true, {0, {1, 1}});
       },
       130},
      {"more touches than a replay holds",
       [](RunRecorder& r) {
         for (std::size_t i = 0; i <= kMaxReplayEvents; ++i) r.touch(101, i % 2 == 0, {0, {1, 1}});
       },
       130},
      {"a touch at no point",
       [](RunRecorder& r) {
         r.touch(101, true, {0, {NAN, 1}});
       },
       130},
      {"a touch at infinity",
       [](RunRecorder& r) {
         r.touch(101, true, {0, {1, INFINITY}});
       },
       130},
      {"a run longer than a replay's ticks", [](RunRecorder&) {}, 100 + kMaxReplayTicks + 1},
  };
  for (const auto& c : cases) {
    RunRecorder r;
    r.start(*levelRecord(4), 100, {});
    c.play(r);
    EXPECT_FALSE(r.finish(c.panelTick, 0, false)) << c.name;
  }
  RunRecorder longest;
  longest.start(*levelRecord(4), 100, {});
  EXPECT_TRUE(longest.finish(100 + kMaxReplayTicks, 0, false)) << "the bound itself is kept";
}

}  // namespace
}  // namespace game
