// Schedules as runner scripts: a touch for tick t comes after t - 1 ticks, since each command
// acts before the next tick; and the scripts read back to the same touches.
#include "course_check/schedule.h"

#include <gtest/gtest.h>

namespace course_check {
namespace {

TEST(ScheduleScript, TouchesFollowTheTicksBeforeTheirTick) {
  // Two presses and two releases a few ticks apart. The first touch is for tick 1, which has no
  // ticks before it, so the script opens with `down` and no `tick`. Each later `tick` count is the
  // gap to the touch before: 40 - 1 = 39, 60 - 40 = 20, 61 - 60 = 1.
  const Schedule schedule{{{1, true}, {40, false}, {60, true}, {61, false}}};
  ScriptNotes notes;
  notes.comments = {"Level 2: a test"};
  notes.expected = {{"LV2CLEAR", 1}, {"NHIGH_SCORE2", 2}};
  notes.waitAfter = 3;
  EXPECT_EQ(toScript(schedule, notes),
            "# Level 2: a test\n"
            "# expect LV2CLEAR 1\n"
            "# expect NHIGH_SCORE2 2\n"
            "down 400 240\n"
            "tick 39\n"
            "up 400 240\n"
            "tick 20\n"
            "down 400 240\n"
            "tick 1\n"
            "up 400 240\n"
            "wait 3\n"
            "store\n");
  EXPECT_EQ(schedule.presses(), 2);
}

TEST(ScheduleScript, ReadsBackToTheSameTouches) {
  // Tick 3 holds both a press and a release, so the round trip must keep two touches on one tick,
  // in their order.
  const Schedule schedule{{{3, true}, {3, false}, {9, true}, {200, false}}};
  const std::string script = toScript(schedule, {});
  const std::optional<ScriptPlay> play = readScript(script);
  ASSERT_TRUE(play);
  EXPECT_EQ(play->touches, schedule.touches);
  // The last touch, at tick 200, comes after 199 ticks; the default notes then wait 3 seconds,
  // which is 180 ticks at 60 a second.
  EXPECT_EQ(play->ticks, 199 + 180);
  EXPECT_TRUE(expectations(script).empty());
}

TEST(ScheduleScript, ReadsTapsWaitsAndExpectations) {
  const std::optional<ScriptPlay> play = readScript(
      "# expect LV1CLEAR 1\n"
      "tap 400 240   # the prompt\n"
      "\n"
      "wait 0.5\n"
      "down 10 10\n"
      "tick\n"
      "store\n");
  ASSERT_TRUE(play);
  // The tap presses at tick 1 and lets go at tick 2, with one tick run between. The half second
  // adds 30 ticks, making 31, so the next press is delivered by tick 32, which the bare `tick`
  // runs.
  EXPECT_EQ(play->touches, (std::vector<TouchAt>{{1, true}, {2, false}, {32, true}}));
  EXPECT_EQ(play->ticks, 32);
  EXPECT_EQ(expectations("# expect LV1CLEAR 1\n# expect NHIGH_SCORE 7\n"),
            (std::vector<std::pair<std::string, int>>{{"LV1CLEAR", 1}, {"NHIGH_SCORE", 7}}));
}

TEST(ScheduleScript, RefusesWhatItDoesNotPlay) {
  for (const char* bad : {"tick 3\njump\n", "tick x\n", "down 1\n", "key back\n"}) {
    std::string problem;
    EXPECT_FALSE(readScript(bad, &problem)) << bad;
    EXPECT_FALSE(problem.empty()) << bad;
  }
  std::string problem;
  // The empty line counts too, so the number reported is the line's place in the text, not among
  // the commands.
  readScript("tick 3\n\nwait soon\n", &problem);
  EXPECT_EQ(problem, "line 3: wait soon");
}

}  // namespace
}  // namespace course_check
