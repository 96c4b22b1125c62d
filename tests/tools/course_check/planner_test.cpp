// The planner on courses made for the test: one it can clear, and ones whose apples no schedule
// can take, for which it must say which apple and why, and still hand back the best it found.
#include "course_check/planner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "course_check/model_run.h"
#include "course_check/play_field.h"
#include "course_check/quiet_platform.h"
#include "levels/course.h"

namespace course_check {
namespace {

using game::CourseEntry;
using game::Item;
using game::PipeKind;

constexpr PipeKind U = PipeKind::Upright;
constexpr Item A = Item::Apple;
constexpr Item G = Item::GoldApple;
constexpr PipeLook kDefaultLook{"image/pipe/default/head.png", "image/pipe/default/body.png"};

// Apple 1 rests on its head at (900, 235), inside the body of the pipe right behind it.
constexpr CourseEntry kAppleInsideABody[] = {
    {U, {900, -200}, 1, A},
    {U, {900, -100}, 1, A},
    {U, {1100, -250}, 1, G},
};
// Apple 1 at (900, 635), high above the screen: never in reach, but never lost either.
constexpr CourseEntry kAppleAboveTheScreen[] = {
    {U, {900, 200}, 1, A},
    {U, {1100, -250}, 1, G},
};
constexpr CourseEntry kTwoEasyApples[] = {
    {U, {900, -200}, 1, A},
    {U, {1000, -100}, 1, A},
    {U, {1200, -250}, 1, G},
};

struct Case {
  const char* name;
  std::span<const CourseEntry> course;
  int collected;
  bool clears;
  std::vector<std::string> problems;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class PlannerOnTestCourses : public ::testing::TestWithParam<Case> {
 protected:
  QuietPlatform platform{RO_TEST_ASSET_DIR, 1000};
};

TEST_P(PlannerOnTestCourses, FindsTheBestAndNamesWhatItCannotReach) {
  const Case& c = GetParam();
  const PlayField field(platform.engine(), c.course, kDefaultLook);
  const PlayField* looks[] = {&field};
  const Plan plan = planCourse(looks, "test course");

  EXPECT_EQ(plan.collected, c.collected);
  EXPECT_EQ(plan.clears(), c.clears);
  EXPECT_EQ(plan.problems, c.problems);

  // The schedule handed back does on the model what the plan says.
  ModelRun run(field);
  auto next = plan.schedule.touches.begin();
  for (int t = 1; t <= 1400 && !run.lost() && !run.clearTick(); ++t) {
    std::vector<Touch> touches;
    for (; next != plan.schedule.touches.end() && next->tick == t; ++next) {
      touches.push_back({next->down, kTouchPoint});
    }
    run.tick(touches);
  }
  EXPECT_EQ(run.score(), c.collected + (c.clears ? 1 : 0));
  EXPECT_EQ(run.clearTick().has_value(), c.clears);
}

INSTANTIATE_TEST_SUITE_P(
    Courses, PlannerOnTestCourses,
    ::testing::Values(
        Case{"TwoEasyApples", kTwoEasyApples, 2, true, {}},
        Case{"AppleInsideABody",
             kAppleInsideABody,
             1,
             false,
             {"apple 1 of test course at (900, 235) cannot be reached: it is under the aim point "
              "only while the aim point is inside the head of entry 1 or the body of entry 2",
              "the gold apple of test course at (1100, 185) cannot be reached, as the run ends "
              "before it comes, when apple 1 reaches a check zone"}},
        Case{"AppleAboveTheScreen",
             kAppleAboveTheScreen,
             0,
             true,
             {"apple 1 of test course at (900, 635) cannot be reached: it is under the aim point "
              "only at heights the robot never reaches (it flies between -13.7 and 493.7)"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace course_check
