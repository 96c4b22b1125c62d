/*
 * Runs the main menu on a FrontPlatform and checks its buttons, keys, start-up work and scrolling
 * background through node state and the recorded lines. Stored values are put before open(), which
 * creates the scene and runs one tick. The menu writes SOUND and flushes on its ticks when the
 * setting is 0 or 1, so tests that compare exact lines filter those writes out or count them.
 * Several tests create the menu again with replaceScene to tell work done on every creation from
 * work done once.
 */
#include "menus/menu_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/screens.h"
#include "front_platform.h"

namespace game {
namespace {

using test::FrontPlatform;

constexpr ro::Vec2 kStart{350, 115};
constexpr ro::Vec2 kRank{455, 115};
constexpr ro::Vec2 kSound{40, 449};
constexpr ro::Vec2 kMusic{100, 449};

class MainMenu : public ::testing::Test {
 protected:
  // Stores what the test put, then brings the menu up and lets it run one tick.
  void open() {
    p.stage().runWithScene(createMenuScene(p.engine()));
    p.step();
  }
  // Position in the record to hand to linesSince or sounds later, so that lines from opening the
  // menu are not counted.
  std::size_t mark() const { return p.rec.lines.size(); }
  void tap(ro::Vec2 at) { p.tap(at.x, at.y); }
  // The sound button shows the setting by its opacity: 255 with effects on, 77 after they are
  // switched off.
  int soundOpacity() { return p.byTag(MenuScene::kSoundTag)->opacity(); }
  std::vector<std::string> sounds(std::size_t since) const {
    std::vector<std::string> out;
    for (const auto& line : p.linesSince(since)) {
      if (line.starts_with("sound ")) out.push_back(line);
    }
    return out;
  }

  FrontPlatform p;
};

// SOUND holds 0 for on and 1 for off. The slide sound follows the setting as it was before the
// touch: switching off is heard because effects were still on, and switching back on is silent.
TEST_F(MainMenu, FreshInstallTogglesEffectsOffWithTheSlideSoundAndBackSilently) {
  open();
  EXPECT_EQ(soundOpacity(), 255);
  EXPECT_EQ(p.stored("SOUND"), 0);

  std::size_t m = mark();
  p.down(kSound.x, kSound.y);
  EXPECT_EQ(sounds(m), std::vector<std::string>{"sound Sounds/slide.wav"});
  // The frame that follows the touch saves it.
  EXPECT_EQ(p.tickOf("set SOUND 1"), p.tick());
  EXPECT_EQ(soundOpacity(), 77);
  p.up(kSound.x, kSound.y);

  m = mark();
  tap(kSound);
  EXPECT_TRUE(sounds(m).empty());
  EXPECT_EQ(soundOpacity(), 255);
  EXPECT_EQ(p.stored("SOUND"), 0);
}

TEST_F(MainMenu, SavesTheSettingEveryFrame) {
  p.put("SOUND", 1);
  open();
  const int flushes = p.store.flushes;
  const std::size_t m = mark();
  p.step(10);
  EXPECT_EQ(p.store.flushes - flushes, 10);
  // One write comes from the tick inside open() and ten from the steps. The mark was taken after
  // open(), so the next check sees only the ten pairs of set and flush, 20 lines.
  EXPECT_EQ(p.rec.count("set SOUND 1"), 11u);
  EXPECT_EQ(p.linesSince(m).size(), 20u);
}

TEST_F(MainMenu, StartFadesToTheLevelSelectThenPlaysItsSoundAndDims) {
  open();
  p.down(kStart.x, kStart.y);
  const auto change =
      std::find(p.rec.lines.begin(), p.rec.lines.end(), "scene Level1Scene fade 1.0");
  ASSERT_NE(change, p.rec.lines.end());
  // The search starts at the scene line, so the sound has to come after the change. The numbers of
  // the level select do it the other way round, with the sound first.
  EXPECT_NE(std::find(change, p.rec.lines.end(), "sound Sounds/sfx_menu_move4.wav"),
            p.rec.lines.end());
  ASSERT_TRUE(p.stage().transition().has_value());
  // The menu is now the outgoing scene, so its button has to be looked up through the transition.
  const auto& menuLayer = p.stage().transition()->from->children().front();
  EXPECT_EQ(menuLayer->childByTag(MenuScene::kStartTag)->opacity(), 77);
}

TEST_F(MainMenu, RankPlaysItsSoundThenSubmitsTheStoredTotalAndShowsTheBoards) {
  p.put("L1TopTotal", 1234);
  p.engine().setSetting("leaderboard-id", "board-7");
  open();
  const std::size_t m = mark();
  tap(kRank);
  const std::vector<std::string> expected = {
      "log x..455.000000", "log y..115.000000", "sound Sounds/sfx_menu_move4.wav",
      "bridge submitScore board-7 1234", "bridge showLeaderboards"};
  std::vector<std::string> got;
  for (const auto& line : p.linesSince(m)) {
    // The writes made on each tick would fall among the lines of the touch. With them removed, the
    // order of log, sound, submit and showing the boards can be compared exactly.
    if (!line.starts_with("set ") && line != "flush") got.push_back(line);
  }
  EXPECT_EQ(got, expected);
}

TEST_F(MainMenu, RankUsesTheDefaultBoardWhenNoneIsConfigured) {
  p.put("L1TopTotal", 9);
  open();
  tap(kRank);
  EXPECT_TRUE(p.rec.contains("bridge submitScore orchard-total-score 9"));
}

TEST_F(MainMenu, EffectsOffSilencesStartAndRankButNotWhatTheyDo) {
  p.put("SOUND", 1);
  open();
  std::size_t m = mark();
  tap(kRank);
  EXPECT_TRUE(sounds(m).empty());
  // No total was stored in this test, so the score submitted is 0.
  EXPECT_TRUE(p.rec.contains("bridge submitScore orchard-total-score 0"));
  EXPECT_TRUE(p.rec.contains("bridge showLeaderboards"));

  m = mark();
  p.down(kStart.x, kStart.y);
  EXPECT_TRUE(sounds(m).empty());
  EXPECT_EQ(p.sceneName(), "Level1Scene");
  EXPECT_TRUE(p.rec.contains("scene Level1Scene fade 1.0"));
}

// A value of 2 counts as off but is not one the menu saves, so the write on each tick is left out.
// The button's opacity is only required to stay as it was, whatever it is. Pressing the button
// takes the setting from 2 straight to 0.
TEST_F(MainMenu, StoredSoundAboveOneKeepsEffectsOffAndIsNotRewritten) {
  p.put("SOUND", 2);
  open();
  const int opacity = soundOpacity();
  std::size_t m = mark();
  p.step(5);
  tap(kRank);
  EXPECT_TRUE(sounds(m).empty());
  EXPECT_FALSE(p.rec.contains("set SOUND 2"));
  EXPECT_EQ(p.stored("SOUND"), 2);
  EXPECT_EQ(soundOpacity(), opacity);

  m = mark();
  p.down(kSound.x, kSound.y);
  EXPECT_TRUE(sounds(m).empty());  // turning effects on is silent
  EXPECT_EQ(p.stored("SOUND"), 0);
  EXPECT_EQ(soundOpacity(), 255);
}

TEST_F(MainMenu, TheHiddenMusicButtonDoesNothing) {
  open();
  ASSERT_NE(p.byTag(MenuScene::kMusicTag), nullptr);
  EXPECT_FALSE(p.byTag(MenuScene::kMusicTag)->visible());
  const std::size_t m = mark();
  tap(kMusic);
  std::vector<std::string> got;
  for (const auto& line : p.linesSince(m)) {
    // Only the unchanged setting is filtered out. A touch that altered SOUND or wrote another key
    // would leave an extra line and fail the comparison.
    if (line != "set SOUND 0" && line != "flush") got.push_back(line);
  }
  EXPECT_EQ(got, (std::vector<std::string>{"log x..100.000000", "log y..449.000000"}));
}

TEST_F(MainMenu, TouchesAreLoggedAndClaimedAnywhere) {
  open();
  tap({600, 300});
  EXPECT_TRUE(p.rec.contains("log x..600.000000"));
  EXPECT_TRUE(p.rec.contains("log y..300.000000"));
}

struct KeyCase {
  ro::Key key;
  bool ends;
};

class MainMenuKeys : public MainMenu, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(MainMenuKeys, BackEndsTheApplicationAtOnce) {
  open();
  p.key(GetParam().key);
  EXPECT_EQ(p.stage().ended(), GetParam().ends);
  EXPECT_EQ(p.rec.contains("quit"), GetParam().ends);
  // The menu stays the current scene: the application ends without going through another screen.
  EXPECT_EQ(p.sceneName(), "MenuScene");
}

INSTANTIATE_TEST_SUITE_P(Keys, MainMenuKeys,
                         ::testing::Values(KeyCase{ro::Key::Escape, true},
                                           KeyCase{ro::Key::Backspace, true},
                                           KeyCase{ro::Key::Enter, false},
                                           KeyCase{ro::Key::Other, false}));

TEST_F(MainMenu, EveryCreationResetsTheAttemptsAndHidesTheBanner) {
  // Putting TRY back to 4 before the second round shows that a later menu resets it as well.
  for (int i = 0; i < 2; ++i) {
    p.put("TRY", 4);
    const std::size_t m = mark();
    p.stage().replaceScene(createMenuScene(p.engine()));
    const auto lines = p.linesSince(m);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "bridge hideBanner"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "set TRY 0"), lines.end());
    EXPECT_EQ(p.stored("TRY"), 0);
  }
}

TEST_F(MainMenu, StopsStreamedAudioOnceAndNeverAgain) {
  p.put("MUSIC", 1);
  open();
  // The extra ticks would reveal a stop repeated by the work done on each tick.
  p.step(30);
  EXPECT_EQ(p.rec.count("stopMusic"), 1u);
}

TEST_F(MainMenu, SignsInOnlyWhenNotSignedIn) {
  open();
  EXPECT_EQ(p.rec.count("bridge signIn"), 1u);
  // The recording bridge stays signed in after that.
  p.stage().replaceScene(createMenuScene(p.engine()));
  EXPECT_EQ(p.rec.count("bridge signIn"), 1u);
}

struct FirstRunCase {
  int storedNew;  // -1: absent
  bool firstRun;
};

class MainMenuFirstRun : public MainMenu, public ::testing::WithParamInterface<FirstRunCase> {};

// The search needs the six lines next to each other, so each marker must be flushed before the
// next is written. The mark is taken before open() because the markers are written while the menu
// is being brought up.
TEST_P(MainMenuFirstRun, WritesTheMarkersOnlyWhenNewReadsZero) {
  if (GetParam().storedNew >= 0) p.put("NEW", GetParam().storedNew);
  const std::size_t m = mark();
  open();
  const auto lines = p.linesSince(m);
  const std::vector<std::string> step = {"set HIGH_SCORE 0", "flush", "set HIGH_SCORE2 0", "flush",
                                         "set NEW 1",        "flush"};
  const bool found =
      std::search(lines.begin(), lines.end(), step.begin(), step.end()) != lines.end();
  EXPECT_EQ(found, GetParam().firstRun);
  EXPECT_EQ(p.rec.contains("set NEW 1"), GetParam().firstRun);
  if (GetParam().firstRun) {
    EXPECT_EQ(p.stored("NEW"), 1);
    // A second menu finds NEW set.
    const std::size_t again = mark();
    p.stage().replaceScene(createMenuScene(p.engine()));
    for (const auto& line : p.linesSince(again)) EXPECT_NE(line, "set NEW 1");
  }
}

// An absent NEW and a stored 0 both count as a first run; any other value tried here, 2 included,
// does not.
INSTANTIATE_TEST_SUITE_P(StoredNew, MainMenuFirstRun,
                         ::testing::Values(FirstRunCase{-1, true}, FirstRunCase{0, true},
                                           FirstRunCase{1, false}, FirstRunCase{2, false}));

// Both pictures move left by 800 in 13 s and then jump back. Their distance is checked on each
// tick, so one jumping even a tick before the other would fail.
TEST_F(MainMenu, BackgroundsScrollSideBySideAndJumpBackTogether) {
  open();
  const auto backgrounds = p.spritesOf("menu/bg2.png");
  ASSERT_EQ(backgrounds.size(), 2u);
  const ro::Sprite& a = *backgrounds[0];
  const ro::Sprite& b = *backgrounds[1];
  float lastA = a.position().x;
  int jumps = 0;
  for (int i = 0; i < 60 * 30; ++i) {
    p.step();
    EXPECT_NEAR(b.position().x - a.position().x, 800, 0.01) << "tick " << p.tick();
    // Scrolling only lowers x, so a rise can only be the jump back. In 30 s this happens at 13 s
    // and 26 s, twice.
    if (a.position().x > lastA) ++jumps;
    lastA = a.position().x;
  }
  EXPECT_EQ(jumps, 2);  // every 13 s
  // About 30 s in, the third round is some 4 s old, which puts the first picture near -800 * 4 /
  // 13 = -246.
  const double intoRound = std::fmod(static_cast<double>(p.tick()) / 60.0, 13.0);
  EXPECT_NEAR(a.position().x, -800.0 * intoRound / 13.0, 0.5);
}

}  // namespace
}  // namespace game
