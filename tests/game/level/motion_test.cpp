// The robot's flight and the aim that follows it, frame by frame.
#include <gtest/gtest.h>

#include "level_run.h"

namespace game::test {
namespace {

// The flight's own arithmetic: speeds grow by 0.2 in double and are kept as float; positions
// are float.
float grow(float speed) { return static_cast<float>(static_cast<double>(speed) + 0.2); }

TEST(ShooterMotion, StandsStillUntilTheFirstTouch) {
  LevelRun run(1);
  for (int i = 0; i < 300; ++i) {
    run.tick();
    ASSERT_FLOAT_EQ(run.shooter().x, 300);
    ASSERT_FLOAT_EQ(run.shooter().y, 240);
  }
}

TEST(ShooterMotion, HoldingFromRestRisesWithGrowingSpeed) {
  LevelRun run(1);
  run.down({100, 100});
  float speed = 0;
  float y = 240;
  // The speed grows before it is added, so the first frame already moves the robot: 0.2, then 0.2
  // + 0.4 = 0.6, then 1.2 and 2.0.
  const float expectedRise[] = {0.2f, 0.6f, 1.2f, 2.0f};
  for (float rise : expectedRise) {
    run.tick();
    speed = grow(speed);
    y = y + speed;
    EXPECT_FLOAT_EQ(run.shooter().y, y);
    EXPECT_NEAR(run.shooter().y - 240.0f, rise, 1e-4);
    EXPECT_FLOAT_EQ(run.shooter().x, 300);
  }
}

// Five frames up leave a rising speed of 1.0, yet the release moves the robot down by 0.2 at once,
// then by 0.4; the next press starts from 0.2 again. Neither direction coasts on the other's
// speed.
TEST(ShooterMotion, SwitchingDirectionRestartsTheNewSpeed) {
  LevelRun run(1);
  run.down({100, 100});
  run.tick(5);
  const float top = run.shooter().y;
  run.up({100, 100});
  run.tick();
  EXPECT_FLOAT_EQ(run.shooter().y, top - grow(0));
  run.tick();
  EXPECT_FLOAT_EQ(run.shooter().y, top - grow(0) - grow(grow(0)));
  const float low = run.shooter().y;
  run.down({100, 100});
  run.tick();
  EXPECT_FLOAT_EQ(run.shooter().y, low + grow(0));
}

// From 240, 49 frames add up to 0.1 × 49 × 50 = 245, so 120 ticks are more than enough to arrive.
// It rests one first step, 0.2, above the limit.
TEST(ShooterMotion, HeldAtTheTopItRestsJustAbove480) {
  LevelRun run(1);
  run.down({100, 100});
  run.tick(120);
  for (int i = 0; i < 30; ++i) {
    run.tick();
    ASSERT_FLOAT_EQ(run.shooter().y, 480.0f + grow(0));
  }
}

TEST(ShooterMotion, ReleasedAtTheBottomItRestsJustBelow0) {
  LevelRun run(1);
  // tap() only queues the release, so the fall begins in the second tick, from 240.2.
  run.tap({100, 100});
  run.tick(120);
  for (int i = 0; i < 30; ++i) {
    run.tick();
    ASSERT_FLOAT_EQ(run.shooter().y, 0.0f - grow(0));
  }
}

TEST(ShooterMotion, AimStaysOnTheRobotAndTheCrosshairBesideIt) {
  LevelRun run(1);
  // Before the first frame the crosshair sits where it was made.
  EXPECT_FLOAT_EQ(run.crosshair().x, static_cast<float>(300.0 - 0.1));
  EXPECT_FLOAT_EQ(run.crosshair().y, static_cast<float>(240.0 + 0.1));

  run.down({100, 100});
  // Rising for 40 frames takes the robot to about 404 and the 50 falling ones to about 149, so
  // both directions are covered without touching either limit.
  for (int i = 0; i < 90; ++i) {
    if (i == 40) run.up({100, 100});
    run.tick();
    const ro::Vec2 aim = run.aim();
    ASSERT_FLOAT_EQ(aim.x, run.shooter().x);
    ASSERT_FLOAT_EQ(aim.y, run.shooter().y);
    ASSERT_FLOAT_EQ(run.crosshair().x, aim.x - 0.5f);
    // 0.5 is exact in binary but 0.4 is not, hence the sum in double before narrowing.
    ASSERT_FLOAT_EQ(run.crosshair().y, static_cast<float>(static_cast<double>(aim.y) + 0.4));
  }
}

TEST(ShooterMotion, AimPointAndCrosshairLookAsTheyShould) {
  LevelRun run(1);
  const auto aim = std::dynamic_pointer_cast<ro::Sprite>(run.node(level_node::kAimPoint));
  const auto crosshair = std::dynamic_pointer_cast<ro::Sprite>(run.node(level_node::kCrosshair));
  ASSERT_TRUE(aim && crosshair);
  EXPECT_EQ(aim->image()->path, "pixel.png");
  // Hidden, yet shots are judged by its position; the crosshair is what the player sees.
  EXPECT_FALSE(aim->visible());
  EXPECT_EQ(aim->color(), (ro::Color3{0, 0, 0}));
  EXPECT_EQ(aim->zOrder(), 11);
  EXPECT_EQ(crosshair->image()->path, "ball3.png");
  EXPECT_TRUE(crosshair->visible());
  EXPECT_EQ(crosshair->color(), (ro::Color3{0, 0, 0}));
  EXPECT_EQ(crosshair->opacity(), 255);
  EXPECT_EQ(crosshair->zOrder(), 11);
}

}  // namespace
}  // namespace game::test
