// Leaving a level while its clear or its game over is still on the way: the level fades out
// still moving, but nothing it had pending reaches the player any more. A run the player left
// is not a clear, shows no panel, plays no sound, saves nothing and puts up no banner. Once its
// clear is checked and kept, though, the run is all or nothing: leaving then keeps its best
// score and its replay too, as the panel would have, where the clear alone used to stay.
#include <gtest/gtest.h>

#include <algorithm>

#include "level_run.h"

namespace game::test {
namespace {

// As in the clear and game-over tests: held at the top until tick 287, the tap of tick 336
// collects the gold apple; resting at the bottom, the tap of tick 336 strikes the pipe's body.
constexpr int kRelease = 287;
constexpr int kShotTick = 336;

enum class Ending { GoldApple, PipeHit };

struct Case {
  const char* name;
  Ending ending;
  int ticksBeforeBack;  // after the shot
  // What the level has done by the time the back key reaches it; the rest never comes.
  std::vector<std::string> before;
  // What the level still keeps as the back key comes, before the level select's set-up.
  std::vector<std::string> keptAtBack = {};
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::vector<std::string> levelOutside(const std::vector<std::string>& lines) {
  // The level's own outside effects; the level select's set-up (a hidden banner, reads) is not.
  std::vector<std::string> out;
  std::copy_if(lines.begin(), lines.end(), std::back_inserter(out), [](const std::string& l) {
    return l.starts_with("sound ") || l == "bridge showBanner" || l.starts_with("set ");
  });
  return out;
}

class LeavingALevel : public ::testing::TestWithParam<Case> {};

TEST_P(LeavingALevel, LetsNothingPendingReachThePlayer) {
  const Case& c = GetParam();
  LevelRun run(1);
  if (c.ending == Ending::GoldApple) {
    run.holdAtTopThenFall(kRelease, kShotTick - 1);
  } else {
    run.startCourse();
    while (run.tickIndex() < kShotTick - 1) run.tick();
  }
  const std::size_t atShot = run.rec().lines.size();
  run.shoot();
  ASSERT_EQ(run.tickIndex(), kShotTick);
  run.tick(c.ticksBeforeBack - 1);
  const std::vector<std::string> untilBack(run.rec().lines.begin() + static_cast<long>(atShot),
                                           run.rec().lines.end());
  EXPECT_EQ(levelOutside(untilBack), c.before);

  const auto background = run.node(101);
  const float backgroundX = background->position().x;
  const std::size_t atBack = run.rec().lines.size();
  run.stage().queueKeyReleased(ro::Key::Escape);
  run.tick();
  ASSERT_EQ(run.stage().runningScene()->name(), "Level1Scene");
  ASSERT_TRUE(run.stage().transition().has_value());
  // The outgoing level still moves through the first frames of the fade.
  run.tick(10);
  if (c.ending == Ending::GoldApple) {
    EXPECT_NE(background->position().x, backgroundX);
  }

  run.tick(150);  // the fade ends and the level is released; its timers would all be due
  EXPECT_FALSE(run.stage().transition().has_value());
  const std::vector<std::string> afterBack(run.rec().lines.begin() + static_cast<long>(atBack),
                                           run.rec().lines.end());
  const bool clearedBeforeBack =
      std::find(c.before.begin(), c.before.end(), "set LV1CLEAR 1") != c.before.end();
  // Then only the level select's own set-up writes: nothing more of the level that was left.
  std::vector<std::string> expected = c.keptAtBack;
  for (const char* line : {"set HIGH_SCORE 0", "set HIGH_SCORE2 0", "set NEW2 1"}) {
    expected.emplace_back(line);
  }
  expected.push_back(clearedBeforeBack ? "set L1TopTotal 1" : "set L1TopTotal 0");
  expected.emplace_back("set TRY 0");
  EXPECT_EQ(levelOutside(afterBack), expected);
  for (const char* panel : {"menu/gameover.png", "menu/gameclear.png", "menu/menu2.png"}) {
    EXPECT_TRUE(run.sprites(panel).empty()) << panel;
  }
  // The run's replay, last and best, only once its clear was kept.
  EXPECT_EQ(run.platform.files.files.size(), clearedBeforeBack ? 2u : 0u);
  EXPECT_EQ(run.storeValue("LV1CLEAR"), clearedBeforeBack ? 1 : 0);
  EXPECT_EQ(Inspect::cleared(run.layer()), clearedBeforeBack);
}

INSTANTIATE_TEST_SUITE_P(
    BackKey, LeavingALevel,
    ::testing::Values(Case{"BeforeTheCoinSound",
                           Ending::GoldApple,
                           6,
                           {"sound Sounds/swish-5.wav", "sound Sounds/sfx_exp_various3.wav"}},
                      Case{"BeforeTheClearCheck",
                           Ending::GoldApple,
                           30,
                           {"sound Sounds/swish-5.wav", "sound Sounds/sfx_exp_various3.wav",
                            "sound Sounds/coin9.wav"}},
                      Case{"BeforeTheClearPanel",
                           Ending::GoldApple,
                           72,
                           {"sound Sounds/swish-5.wav", "sound Sounds/sfx_exp_various3.wav",
                            "sound Sounds/coin9.wav", "sound Sounds/applause.wav",
                            "bridge showBanner", "set LV1CLEAR 1", "set TRY 0"},
                           {"set NHIGH_SCORE 1"}},
                      Case{"BeforeTheGameOverPanel",
                           Ending::PipeHit,
                           30,
                           {"sound Sounds/swish-5.wav", "sound Sounds/sfx_sounds_damage1.wav",
                            "bridge showBanner"}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The shower started by a clear stops falling once the player leaves: no new flakes during
// the fade, while those already falling go on.
TEST(LeavingALevelDuringTheShower, StopsTheShowerButNotTheFallingFlakes) {
  LevelRun run(1);
  run.holdAtTopThenFall(kRelease, kShotTick - 1);
  run.shoot();
  run.tick(59 + 30);  // the clear check, then half a second of shower
  const auto effects = Inspect::effectLayer(run.layer());
  ASSERT_NE(effects, nullptr);
  const std::size_t falling = effects->children().size();
  ASSERT_GT(falling, 10u);
  const auto first = effects->children().front();
  const ro::Vec2 at = first->position();
  run.stage().queueKeyReleased(ro::Key::Escape);
  run.tick(20);
  EXPECT_EQ(effects->children().size(), falling);
  EXPECT_NE(first->position().y, at.y);
}

}  // namespace
}  // namespace game::test
