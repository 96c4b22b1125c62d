/*
 * Drives the loading screen on a recording test platform: launching the app queues the start-up
 * calls, then step() advances ticks and the tests compare what was recorded, drawn or played. The
 * fixture launches before each of its tests, so their timings count from launch at 60 ticks a
 * second. Effects are muted first, warmed up after 0.1 s while still muted, and unmuted as the
 * menu fades in at 6 s. Coming back from the background is the other path that turns the volume
 * up. The last test builds the scene directly, without the app.
 */
#include "app/loading_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/robo_orchard_app.h"
#include "app/screens.h"
#include "front_platform.h"

namespace game {
namespace {

using test::FrontPlatform;

// Not the same nine as the warm-up list below: falling.wav is preloaded but not warmed up, while
// coin8.wav is warmed up without a preload.
const std::vector<std::string> kPreloads = {
    "preload Sounds/coin9.wav",
    "preload Sounds/power.wav",
    "preload Sounds/sfx_exp_various3.wav",
    "preload Sounds/sfx_sounds_damage1.wav",
    "preload Sounds/Untitled.wav",
    "preload Sounds/applause.wav",
    "preload Sounds/sfx_menu_move4.wav",
    "preload Sounds/swish-5.wav",
    "preload Sounds/falling.wav",
};

const std::vector<std::string> kWarmUpPlays = {
    "sound Sounds/coin9.wav",
    "sound Sounds/coin8.wav",
    "sound Sounds/power.wav",
    "sound Sounds/sfx_exp_various3.wav",
    "sound Sounds/sfx_sounds_damage1.wav",
    "sound Sounds/Untitled.wav",
    "sound Sounds/applause.wav",
    "sound Sounds/sfx_menu_move4.wav",
    "sound Sounds/swish-5.wav",
};

// The loading screen as start-up runs it.
class LoadingSceneTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no test goes on with an app that
  // did not launch.
  void SetUp() override { ASSERT_TRUE(app.launchFinished()); }

  // The space in the prefix matters: it selects the played effects alone and leaves out the
  // "preload" and "volume" lines.
  std::vector<std::string> soundLines() const {
    std::vector<std::string> out;
    std::copy_if(p.rec.lines.begin(), p.rec.lines.end(), std::back_inserter(out),
                 [](const std::string& l) { return l.starts_with("sound "); });
    return out;
  }

  // Must stay above app, whose initialiser takes the engine from it; it is also destroyed after
  // app.
  FrontPlatform p;
  RoboOrchardApp app{p.engine()};
};

// Compares the whole log, so an extra, missing or reordered call fails: one volume line, nine
// preloads and one scene line.
TEST_F(LoadingSceneTest, SilencesEffectsThenPreloadsTheNineInOrder) {
  std::vector<std::string> expected = {"volume 0"};
  expected.insert(expected.end(), kPreloads.begin(), kPreloads.end());
  expected.push_back("scene LoadingScene none 0.0");
  EXPECT_EQ(p.rec.lines, expected);
}

TEST_F(LoadingSceneTest, WarmsUpTheNineEffectsSilentlyAfterATenthOfASecond) {
  p.step(5);
  // Five ticks are 0.083 s, just short of the delay; the sixth reaches 0.1 s.
  EXPECT_TRUE(soundLines().empty());
  p.step(1);
  EXPECT_EQ(soundLines(), kWarmUpPlays);
  EXPECT_EQ(p.sound.volume, 0.0f);
  p.step(100);
  EXPECT_EQ(soundLines(), kWarmUpPlays);  // once only
}

TEST_F(LoadingSceneTest, RestoresTheVolumeAndFadesToTheMenuAfterSixSeconds) {
  // Six seconds are 360 ticks, so 400 runs past the change, and tickOf() then tells when it
  // happened.
  p.step(400);
  const std::int64_t change = p.tickOf("scene MenuScene fade 1.0");
  EXPECT_NEAR(change, 360, 1);
  EXPECT_EQ(p.tickOf("volume 1"), change);
  // The volume comes back before the menu is created.
  const auto volume = std::find(p.rec.lines.begin(), p.rec.lines.end(), "volume 1");
  // The search starts at the volume line, so a banner call before it does not count. If that line
  // is missing, the search is empty and the check fails as well.
  const auto menuBanner = std::find(volume, p.rec.lines.end(), "bridge hideBanner");
  EXPECT_NE(menuBanner, p.rec.lines.end());
  EXPECT_EQ(p.rec.count("volume 1"), 1u);
  EXPECT_EQ(p.sceneName(), "MenuScene");
}

TEST_F(LoadingSceneTest, TitleCyclesItsFourFramesEveryPointThreeSeconds) {
  const auto titles = p.spritesOf("loading/a_0.png");
  ASSERT_EQ(titles.size(), 1u);
  ro::Sprite* title = titles.front();
  EXPECT_EQ(title->anchor().x, 0);
  EXPECT_EQ(title->anchor().y, 0);
  EXPECT_EQ(title->position().x, 0);
  EXPECT_EQ(title->position().y, 0);

  std::vector<std::string> shown = {title->image()->path};
  std::vector<std::int64_t> changedAt;
  // Changes are due at ticks 18, 36, 54 and 72. Eighty ticks take in the wrap back to the first
  // frame but stop before the fifth change at 90.
  for (int i = 0; i < 80; ++i) {
    p.step();
    if (title->image()->path != shown.back()) {
      shown.push_back(title->image()->path);
      changedAt.push_back(p.tick());
    }
  }
  EXPECT_EQ(shown,
            (std::vector<std::string>{"loading/a_0.png", "loading/a_1.png", "loading/a_2.png",
                                      "loading/a_3.png", "loading/a_0.png"}));
  ASSERT_EQ(changedAt.size(), 4u);
  for (std::size_t i = 0; i < changedAt.size(); ++i) {
    EXPECT_NEAR(changedAt[i], 18 * static_cast<std::int64_t>(i + 1), 1) << "change " << i;
  }
}

TEST_F(LoadingSceneTest, TapsAndKeysChangeNothing) {
  // Taken after the launch, so the preload and scene lines stay out of the comparison.
  const std::size_t mark = p.rec.lines.size();
  for (int i = 0; i < 5; ++i) {
    p.tap(400, 240);
    p.key(ro::Key::Escape);
    p.key(ro::Key::Backspace);
    p.step(30);
  }
  EXPECT_FALSE(p.stage().ended());
  EXPECT_EQ(p.sceneName(), "LoadingScene");
  EXPECT_EQ(p.linesSince(mark), kWarmUpPlays);  // nothing but the warm-up
  // Goes to tick 361 however many ticks the loop used: one past the nominal 360, to allow for
  // rounding in the timer. Input that delayed the change would show here.
  p.step(361 - static_cast<int>(p.tick()));
  EXPECT_EQ(p.sceneName(), "MenuScene");
}

TEST_F(LoadingSceneTest, ComingBackFromTheBackgroundRestoresTheVolumeAtOnce) {
  // One second in, the scene's own restore at six seconds is still far off, so the volume can only
  // come back through the app.
  p.step(60);
  app.enteredBackground();
  app.willEnterForeground();
  EXPECT_EQ(p.rec.lines.back(), "volume 1");
  EXPECT_EQ(p.sound.volume, 1.0f);
  EXPECT_EQ(p.sceneName(), "LoadingScene");
}

TEST(LoadingScene, FactoryNamesTheScene) {
  FrontPlatform p;
  // Neither scene is run, so the name and the single child must be in place from creation.
  EXPECT_EQ(createLoadingScene(p.engine())->name(), "LoadingScene");
  EXPECT_EQ(LoadingScene::createScene(p.engine())->children().size(), 1u);
}

}  // namespace
}  // namespace game
