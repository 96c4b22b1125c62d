// What one shot collects: apples under the aim point, one point however many, and nothing
// beyond the apple's box.
#include <gtest/gtest.h>

#include "level_run.h"
#include "ro/label.h"

namespace game::test {
namespace {

TEST(AppleShot, LevelTwoFirstAppleTakenInFlight) {
  // The apple of level 2's first pipe rests at y 285 … 306; falling 43 frames from the top
  // brings the robot to y ≈ 290.8 after tick 375, as the apple's centre line reaches x = 300.5.
  LevelRun run(2);
  run.holdAtTopThenFall(333, 375);
  const auto apple = Inspect::apples(run.layer())[0];
  ASSERT_TRUE(shotTouches(run.aim(), apple->boundingBox())) << run.aim().y;
  const ro::Vec2 p = apple->position();
  run.shoot();

  EXPECT_EQ(apple->parent(), nullptr);
  EXPECT_TRUE(Inspect::apples(run.layer()).empty());
  EXPECT_EQ(Inspect::score(run.layer()), 1);
  EXPECT_EQ(std::dynamic_pointer_cast<ro::Label>(run.node(level_node::kScoreLabel))->text(), "1");
  const auto burst = run.sprites("image/appleAni/a_0.png");
  ASSERT_EQ(burst.size(), 1u);
  EXPECT_FLOAT_EQ(burst[0]->position().x, p.x - 15);
  EXPECT_FLOAT_EQ(burst[0]->position().y, p.y - 10);
  EXPECT_TRUE(run.rec().contains("sound Sounds/sfx_exp_various3.wav"));
  EXPECT_EQ(run.node(level_node::kCrosshair)->color(), (ro::Color3{255, 0, 0}));
  // An ordinary apple starts no clear.
  run.tick(70);
  EXPECT_FALSE(Inspect::cleared(run.layer()));
  EXPECT_TRUE(Inspect::scrolling(run.layer()));
  EXPECT_EQ(run.node(level_node::kCrosshair)->color(), (ro::Color3{0, 0, 0}));
}

TEST(AppleShot, TwoApplesInOneShotScoreOnceWithTheBurstAtTheLaterOne) {
  LevelRun run(3);
  run.startCourse();
  const auto apples = Inspect::apples(run.layer());
  run.centreAppleOnAim(*apples[0]);
  run.centreAppleOnAim(*apples[1]);
  apples[1]->setPosition(apples[1]->position().x + 5, apples[1]->position().y);
  const ro::Vec2 later = apples[1]->position();
  run.shoot();

  EXPECT_EQ(apples[0]->parent(), nullptr);
  EXPECT_EQ(apples[1]->parent(), nullptr);
  EXPECT_EQ(Inspect::apples(run.layer()).size(), 3u);
  EXPECT_EQ(Inspect::score(run.layer()), 1);
  const auto burst = run.sprites("image/appleAni/a_0.png");
  ASSERT_EQ(burst.size(), 1u);
  EXPECT_FLOAT_EQ(burst[0]->position().x, later.x - 15);
  run.tick(30);
  EXPECT_EQ(run.rec().count("sound Sounds/coin9.wav"), 1u);
}

struct EdgeCase {
  const char* name;
  float gap;  // from the shot square's right edge to the apple box's left edge
  bool collected;
};

class AppleBoxEdge : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(AppleBoxEdge, TouchingCounts) {
  LevelRun run(2);
  run.startCourse();
  const auto apple = Inspect::apples(run.layer())[0];
  const ro::Vec2 aim = run.aim();
  apple->setPosition(aim.x + 0.5f + 10 + GetParam().gap, aim.y - 10);
  run.shoot();
  EXPECT_EQ(apple->parent() == nullptr, GetParam().collected);
}

INSTANTIATE_TEST_SUITE_P(Shot, AppleBoxEdge,
                         ::testing::Values(EdgeCase{"Overlapping", -0.25f, true},
                                           EdgeCase{"OnTheEdge", 0, true},
                                           EdgeCase{"JustBeyond", 0.25f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Shot, TheAppleBoxIsTwentyByTwentyOneWhateverTheAppleShows) {
  // A turned apple's box turns with it: level 5's leaning pipe carries its apple at −45°.
  LevelRun run(5);
  run.startCourse();
  const auto apple = Inspect::apples(run.layer())[1];
  ASSERT_FLOAT_EQ(apple->rotation(), -45);
  run.centreAppleOnAim(*apple);
  run.shoot();
  EXPECT_EQ(apple->parent(), nullptr);
}

TEST(Shot, WithSoundOffNothingIsHeardButEverythingHappens) {
  LevelRun run(1, 1000, {{"SOUND", 1}});
  run.startCourse();
  while (run.tickIndex() < 335) run.tick();
  run.shoot();  // into the pipe's body
  run.tick(70);
  for (const auto& line : run.rec().lines) EXPECT_NE(line.rfind("sound ", 0), 0u) << line;
  EXPECT_EQ(run.sprites("menu/gameover.png").size(), 1u);
  EXPECT_EQ(run.sprites("ball2.png").size(), 1u);
}

TEST(Shot, EveryTouchIsLoggedAndCountsAsHeldUntilItEnds) {
  LevelRun run(1);
  run.down({12.5f, 470});
  run.tick();
  EXPECT_TRUE(run.rec().contains("log touchPoint.x..12.500000"));
  EXPECT_TRUE(run.rec().contains("log touchPoint.y..470.000000"));
  EXPECT_GT(run.shooter().y, 240);
  run.up({12.5f, 470});
  const float y = run.shooter().y;
  run.tick();
  EXPECT_LT(run.shooter().y, y);
}

}  // namespace
}  // namespace game::test
