// What levels 2 … 10 do differently from level 1: the banner at set-up, the crosshair blink
// after a pipe hit, their own keys and next level, and the last level's clear.
#include <gtest/gtest.h>

#include <algorithm>

#include "level_run.h"
#include "levels/level_factory.h"
#include "ro/label.h"

namespace game::test {
namespace {

std::string bestKey(int level) {
  return level == 1 ? "NHIGH_SCORE" : "NHIGH_SCORE" + std::to_string(level);
}

TEST(LevelDifferences, LevelsTwoToTenHideTheBannerAtTheEndOfSetUp) {
  for (int level = 1; level <= 10; ++level) {
    ro::test::TestPlatform platform;
    createLevelScene(platform.engine(), level);
    const auto& lines = platform.rec.lines;
    const auto stored =
        std::find(lines.begin(), lines.end(), "set GAMELEVEL " + std::to_string(level));
    ASSERT_NE(stored, lines.end()) << level;
    const auto hidden = std::find(lines.begin(), lines.end(), "bridge hideBanner");
    if (level == 1) {
      EXPECT_EQ(hidden, lines.end());
    } else {
      ASSERT_NE(hidden, lines.end()) << level;
      EXPECT_EQ(hidden, lines.end() - 1) << level;
      EXPECT_GT(hidden, stored) << level;
    }
  }
}

TEST(LevelDifferences, EachLevelReadsItsOwnBestScore) {
  for (int level = 1; level <= 10; ++level) {
    std::map<std::string, int> stored{{bestKey(level), 40 + level}};
    if (level != 1) stored["NHIGH_SCORE"] = 99;  // level 1's, which the others leave alone
    LevelRun run(level, 1000, stored);
    // Lost at once: an apple put straight into the robot's zone.
    run.startCourse();
    const auto& items = Inspect::apples(run.layer()).empty() ? Inspect::goldApples(run.layer())
                                                             : Inspect::apples(run.layer());
    items[0]->setPosition(258, 100);
    run.tick(61);
    const auto best =
        std::dynamic_pointer_cast<ro::Label>(run.node(level_node::kPanelBestScoreLabel));
    ASSERT_TRUE(best);
    EXPECT_EQ(best->text(), std::to_string(40 + level)) << level;
  }
}

TEST(CrosshairBlink, LevelOneDoesNotBlinkButLevelTwoDoesAfterAPipeHit) {
  // The robot rests at the bottom, inside the reach of each level's first pipe body.
  for (int level : {1, 2}) {
    LevelRun run(level);
    run.startCourse();
    const auto body = Inspect::pipeBodies(run.layer())[0];
    while (!shotTouches(run.aim(), body->boundingBox()) && run.tickIndex() < 500) run.tick();
    ASSERT_FALSE(shotTouches(run.aim(), Inspect::pipeHeads(run.layer())[0]->boundingBox()));
    run.shoot();
    ASSERT_EQ(body->opacity(), 100) << level;
    const auto crosshair = run.node(level_node::kCrosshair);
    EXPECT_EQ(crosshair->actionCount(), level == 1 ? 0u : 1u);
    if (level == 1) continue;
    // Started by the shot, the blink first waits half a second, then hides for another half.
    run.tick(29);
    EXPECT_TRUE(crosshair->visible());
    run.tick(1);
    EXPECT_FALSE(crosshair->visible());
    run.tick(30);
    EXPECT_TRUE(crosshair->visible());
    run.tick(120);  // still blinking over the game-over panel
    EXPECT_EQ(run.sprites("menu/gameover.png").size(), 1u);
    EXPECT_EQ(crosshair->actionCount(), 1u);
  }
}

TEST(CrosshairBlink, AShotThroughHeadAndBodyStartsTwoBlinks) {
  // Level 5's first pipe hangs with its head from y 199 to 235 and its body from 235 up. A fall
  // of 49 frames from the top brings the robot to y ≈ 235 after tick 374, when the pipe's
  // centre line is at x = 302.
  LevelRun run(5);
  run.holdAtTopThenFall(326, 374);
  const auto body = Inspect::pipeBodies(run.layer())[0];
  const auto head = Inspect::pipeHeads(run.layer())[0];
  ASSERT_TRUE(shotTouches(run.aim(), body->boundingBox())) << run.aim().y;
  ASSERT_TRUE(shotTouches(run.aim(), head->boundingBox())) << run.aim().y;
  run.shoot();
  EXPECT_EQ(head->opacity(), 100);
  EXPECT_EQ(body->opacity(), 100);
  EXPECT_EQ(run.sprites("hit.png").size(), 2u);
  EXPECT_EQ(run.node(level_node::kCrosshair)->actionCount(), 2u);
  EXPECT_EQ(run.sprites("image/red.png").size(), 1u);  // one loss, one alert
}

// A clear reached by putting the level's gold apple under the aim and shooting it.
class LevelClear : public ::testing::TestWithParam<int> {
 protected:
  void clear(LevelRun& run) {
    run.startCourse();
    run.centreAppleOnAim(*Inspect::goldApples(run.layer())[0]);
    run.shoot();
    ASSERT_EQ(Inspect::score(run.layer()), 1);
    run.tick(120);
    ASSERT_NE(run.node(level_node::kNextLevelButton), nullptr);
  }
};

TEST_P(LevelClear, SavesTheLevelsOwnKeysAndLeadsOn) {
  const int level = GetParam();
  LevelRun run(level, 1000, {{"TRY", 3}});
  clear(run);
  EXPECT_EQ(run.storeValue("LV" + std::to_string(level) + "CLEAR"), 1);
  EXPECT_EQ(run.storeValue(bestKey(level)), 1);
  EXPECT_EQ(run.storeValue("TRY"), 0);
  EXPECT_EQ(run.storeValue("GAMELEVEL"), level);
  for (int other = 1; other <= 10; ++other) {
    if (other == level) continue;
    EXPECT_EQ(run.platform.store.values.count("LV" + std::to_string(other) + "CLEAR"), 0u);
  }

  const auto next = run.node(level_node::kNextLevelButton);
  if (level < 10) {
    EXPECT_EQ(next->opacity(), 255);
    run.tap(kNextButton);
    EXPECT_EQ(run.stage().runningScene()->name(), "GameScene" + std::to_string(level + 1));
    EXPECT_EQ(run.stage().transition()->kind, ro::TransitionKind::Fade);
    EXPECT_DOUBLE_EQ(run.stage().transition()->seconds, 1.0);
    EXPECT_EQ(next->opacity(), 77);
    return;
  }
  // The last level: the button is dimmed from the start and every touch is refused.
  EXPECT_EQ(next->opacity(), 77);
  for (int i = 1; i <= 3; ++i) {
    run.tap(kNextButton);
    run.tick();
    EXPECT_EQ(run.rec().count("sound Sounds/sfx_sounds_error4.wav"), static_cast<std::size_t>(i));
    EXPECT_EQ(run.stage().runningScene(), run.scene());
    EXPECT_FALSE(run.stage().transition().has_value());
    EXPECT_EQ(next->opacity(), 77);
  }
  EXPECT_EQ(run.rec().count("sound Sounds/sfx_menu_move4.wav"), 0u);
  // The menu button still leads back.
  run.tap(kMenuButton);
  EXPECT_EQ(run.stage().runningScene()->name(), "Level1Scene");
}

INSTANTIATE_TEST_SUITE_P(AllLevels, LevelClear, ::testing::Range(1, 11),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

TEST(LevelClear, TheLastLevelRefusesSilentlyWithSoundOff) {
  LevelRun run(10, 1000, {{"SOUND", 1}});
  run.startCourse();
  run.centreAppleOnAim(*Inspect::goldApples(run.layer())[0]);
  run.shoot();
  run.tick(120);
  run.tap(kNextButton);
  run.tick();
  EXPECT_EQ(run.rec().count("sound Sounds/sfx_sounds_error4.wav"), 0u);
  EXPECT_EQ(run.stage().runningScene(), run.scene());
}

}  // namespace
}  // namespace game::test
