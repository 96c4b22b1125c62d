#include "app/start_scene.h"

#include <gtest/gtest.h>

#include "app/screens.h"
#include "front_platform.h"

namespace game {
namespace {

using test::FrontPlatform;

class Launcher : public ::testing::Test {
 protected:
  void open(int gameLevel) {
    p.put("GAMELEVEL", gameLevel);
    p.stage().runWithScene(createStartScene(p.engine()));
  }
  FrontPlatform p;
};

TEST_F(Launcher, ReopensTheStoredLevelAfterOnePointOneSecondsThroughAShortFade) {
  open(7);
  EXPECT_TRUE(p.rec.contains("bridge hideBanner"));
  EXPECT_TRUE(p.layer()->children().empty());
  p.step(80);
  EXPECT_NEAR(p.tickOf("scene GameScene7 fade 0.1"), 66, 1);
  EXPECT_EQ(p.sceneName(), "GameScene7");
}

TEST_F(Launcher, IgnoresTapsAndKeys) {
  open(3);
  p.tap(400, 240);
  p.key(ro::Key::Escape);
  p.key(ro::Key::Backspace);
  EXPECT_FALSE(p.stage().ended());
  EXPECT_FALSE(p.rec.contains("log x..400.000000"));
  p.step(70);
  EXPECT_EQ(p.sceneName(), "GameScene3");
}

class LauncherOutOfRange : public Launcher, public ::testing::WithParamInterface<int> {};

// A stored level that does not exist would strand the player on the empty launcher, where no
// key works: the level select opens instead, after the same delay and fade.
TEST_P(LauncherOutOfRange, OpensTheLevelSelectInstead) {
  open(GetParam());
  p.step(80);
  EXPECT_NEAR(p.tickOf("scene Level1Scene fade 0.1"), 66, 1);
  EXPECT_EQ(p.sceneName(), "Level1Scene");
  for (const auto& line : p.rec.lines) EXPECT_FALSE(line.starts_with("scene Game")) << line;
  p.key(ro::Key::Escape);
  p.step(70);
  EXPECT_EQ(p.sceneName(), "MenuScene") << "and from there the back key works as ever";
}

INSTANTIATE_TEST_SUITE_P(GameLevels, LauncherOutOfRange, ::testing::Values(0, 11, -1, 2147483647));

}  // namespace
}  // namespace game
