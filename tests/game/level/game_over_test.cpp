// The two ways level 1 is lost, the game-over panel and its buttons, and the best score.
#include <gtest/gtest.h>

#include "level_run.h"
#include "ro/label.h"

namespace game::test {
namespace {

// With the robot resting at the bottom, the pipe's body passes the aim from tick 319 to 353,
// its centre line at x = 300.5 after tick 335; the gold apple is lost to the robot's check zone
// in tick 350.
constexpr int kBodyShotTick = 336;

std::string labelText(const LevelRun& run, int tag) {
  return std::dynamic_pointer_cast<ro::Label>(run.node(tag))->text();
}

// Runs until the gold apple is carried into the robot's check zone; returns that tick.
int missTheGoldApple(LevelRun& run) {
  // The course has to fill the gold apple list first, because an empty list is what ends the loop.
  // Tick 1000 bounds the wait should the apple never be lost.
  run.startCourse();
  while (!Inspect::goldApples(run.layer()).empty() && run.tickIndex() < 1000) run.tick();
  return static_cast<int>(run.tickIndex());
}

// The apple moves 1.5 to the left each tick, so it stands at 279.5 after tick 349 and at 278 when
// tick 350 takes it off the layer.
TEST(MissedApple, TheAppleFallsTheScreenFlashesAndThePanelFollows) {
  LevelRun run(1);
  run.startCourse();
  const auto apple = Inspect::goldApples(run.layer())[0];
  ro::Vec2 last;
  std::size_t before = 0;
  while (apple->parent() != nullptr && run.tickIndex() < 1000) {
    // Both values are taken anew ahead of each tick, so after the loop they describe the moment
    // just before the losing one: the recorder lines from `before` on are those of tick 350 alone.
    last = apple->position();
    before = run.rec().lines.size();
    run.tick();
  }
  const int lost = static_cast<int>(run.tickIndex());
  EXPECT_EQ(lost, 350);
  EXPECT_FLOAT_EQ(apple->position().x, 278);
  EXPECT_FLOAT_EQ(last.x, 279.5f);

  const std::vector<std::string> lines(run.rec().lines.begin() + static_cast<long>(before),
                                       run.rec().lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"sound Sounds/falling.wav", "bridge showBanner"}));

  // The lost apple has no parent any more and sprites() looks only at the layer's children, so
  // this one match is a second sprite, put where the first one left.
  const auto falling = run.sprites("image/goldApple.png");
  ASSERT_EQ(falling.size(), 1u);
  EXPECT_FLOAT_EQ(falling[0]->position().x, 278);
  EXPECT_EQ(falling[0]->zOrder(), 77);
  ASSERT_EQ(run.sprites("image/white.png").size(), 1u);
  EXPECT_TRUE(run.sprites("image/red.png").empty());
  const auto marker = run.sprites("ong.png");
  ASSERT_EQ(marker.size(), 1u);
  EXPECT_EQ(marker[0]->zOrder(), 77);
  EXPECT_FLOAT_EQ(marker[0]->position().y, run.shooter().y);
  EXPECT_FALSE(Inspect::scrolling(run.layer()));

  // Everything stands still, the falling apple excepted. The loss is found after this frame's
  // scroll, so the background, which moves by its own action, takes one more step before the
  // next frame's update stops it.
  const float headX = Inspect::pipeHeads(run.layer())[0]->position().x;
  run.tick();
  const float bgX = run.node(level_node::kFirstBackground)->position().x;
  const float y = run.shooter().y;
  run.tick(29);
  EXPECT_FLOAT_EQ(Inspect::pipeHeads(run.layer())[0]->position().x, headX);
  EXPECT_FLOAT_EQ(run.node(level_node::kFirstBackground)->position().x, bgX);
  EXPECT_FLOAT_EQ(run.shooter().y, y);
  EXPECT_LT(falling[0]->position().y, 225);
  EXPECT_TRUE(run.sprites("image/white.png").empty());

  while (run.tickIndex() < lost + 59) run.tick();
  // The panel's wait is counted from the losing tick: none after tick 350 + 59 = 409, one after
  // tick 410.
  EXPECT_TRUE(run.sprites("menu/gameover.png").empty());
  run.tick();
  EXPECT_EQ(run.sprites("menu/gameover.png").size(), 1u);
  EXPECT_EQ(run.node(level_node::kMenuButton)->zOrder(), 1000);
  EXPECT_EQ(run.node(level_node::kRetryButton)->zOrder(), 1000);
  EXPECT_EQ(run.node(level_node::kNextLevelButton), nullptr);
  EXPECT_EQ(labelText(run, level_node::kPanelRunScoreLabel), "0");
}

TEST(PipeHit, LosesTheRunAtOnceAndShowsThePanelASecondLater) {
  LevelRun run(1);
  run.startCourse();
  while (run.tickIndex() < kBodyShotTick - 1) run.tick();
  const auto body = Inspect::pipeBodies(run.layer())[0];
  const auto head = Inspect::pipeHeads(run.layer())[0];
  // The body's centre line is at 300.5 and the aim at x = 300, low on the screen where the head
  // does not reach. Exactly one of the two may lie under the shot, or the opacity checks below
  // would not tell which one was struck.
  ASSERT_TRUE(shotTouches(run.aim(), body->boundingBox()));
  ASSERT_FALSE(shotTouches(run.aim(), head->boundingBox()));
  const std::size_t before = run.rec().lines.size();
  run.shoot();

  const std::vector<std::string> lines(run.rec().lines.begin() + static_cast<long>(before),
                                       run.rec().lines.end());
  // The logged point, 400, 240, is where the finger went down; what gets hit is decided at the aim
  // point on the robot, at x = 300. The shot's own sound comes before the damage.
  EXPECT_EQ(lines,
            (std::vector<std::string>{"log touchPoint.x..400.000000",
                                      "log touchPoint.y..240.000000", "sound Sounds/swish-5.wav",
                                      "sound Sounds/sfx_sounds_damage1.wav", "bridge showBanner"}));
  EXPECT_EQ(body->opacity(), 100);
  EXPECT_EQ(head->opacity(), 255);
  const auto flash = run.sprites("hit.png");
  ASSERT_EQ(flash.size(), 1u);
  EXPECT_FLOAT_EQ(flash[0]->scaleX(), 0.5f);
  EXPECT_EQ(flash[0]->zOrder(), 5);
  EXPECT_EQ(run.sprites("image/red.png").size(), 1u);
  EXPECT_EQ(run.sprites("ong.png").size(), 1u);
  EXPECT_FALSE(Inspect::canShoot(run.layer()));
  // Level 1 does not blink the crosshair.
  EXPECT_EQ(run.node(level_node::kCrosshair)->actionCount(), 0u);
  // The background's scroll actions are already gone when the shot's tick ends, whereas a missed
  // apple leaves them one more step.
  EXPECT_EQ(run.node(level_node::kFirstBackground)->actionCount(), 0u);
  EXPECT_EQ(run.node(level_node::kSecondBackground)->actionCount(), 0u);

  const float bodyX = body->position().x;
  run.tick(12);
  EXPECT_FLOAT_EQ(body->position().x, bodyX);
  EXPECT_TRUE(run.sprites("image/red.png").empty());
  EXPECT_TRUE(run.sprites("hit.png").empty());

  while (run.tickIndex() < kBodyShotTick + 59) run.tick();
  EXPECT_TRUE(run.sprites("menu/gameover.png").empty());
  run.tick();
  EXPECT_EQ(run.sprites("menu/gameover.png").size(), 1u);
  // No further shots once the run is lost.
  const auto swishes = run.rec().count("sound Sounds/swish-5.wav");
  // The count is compared with its earlier value, not with zero, since the recorder still holds
  // the shot that lost the run.
  run.tap({100, 400});
  EXPECT_EQ(run.rec().count("sound Sounds/swish-5.wav"), swishes);
}

// In tick 336 the robot, having fallen 50 frames from the top, is at y ≈ 225: the shot's square
// covers the gold apple's bottom edge and the head's top edge together.
void shootPipeAndGoldTogether(LevelRun& run) {
  // Released in tick 286, the robot falls for 335 − 286 + 1 = 50 frames. Frame k drops it by 0.2 ×
  // k, 255 in all, from the 480.2 it rests at to about 225.2.
  run.holdAtTopThenFall(286, 335);
  ASSERT_TRUE(shotTouches(run.aim(), Inspect::goldApples(run.layer())[0]->boundingBox()));
  ASSERT_TRUE(shotTouches(run.aim(), Inspect::pipeHeads(run.layer())[0]->boundingBox()));
  run.shoot();
}

TEST(PipeHit, AGoldAppleTakenInTheSameTapScoresButDoesNotClear) {
  LevelRun run(1);
  shootPipeAndGoldTogether(run);
  EXPECT_EQ(Inspect::score(run.layer()), 1);
  EXPECT_TRUE(Inspect::goldApples(run.layer()).empty());
  // The clear check would come about 60 ticks after the gold hit and its panel about 60 after
  // that, so 130 ticks outlast both.
  run.tick(130);
  EXPECT_FALSE(Inspect::cleared(run.layer()));
  EXPECT_FALSE(run.rec().contains("sound Sounds/applause.wav"));
  // Counts the key itself, because storeValue() returns 0 both for a missing key and for a stored
  // 0.
  EXPECT_EQ(run.platform.store.values.count("LV1CLEAR"), 0u);
  EXPECT_EQ(run.sprites("menu/gameover.png").size(), 1u);
  EXPECT_TRUE(run.sprites("menu/gameclear.png").empty());
}

struct BestScoreCase {
  const char* name;
  bool scoreOne;  // else the run scores nothing
  int storedBest;
  // True on a tie as well: a run of 0 with 0 stored, or of 1 with 1 stored, is written again.
  bool written;
  const char* shownBest;
};

class BestScore : public ::testing::TestWithParam<BestScoreCase> {};

TEST_P(BestScore, IsWrittenWhenTheRunReachesIt) {
  const BestScoreCase& c = GetParam();
  LevelRun run(1, 1000, {{"NHIGH_SCORE", c.storedBest}});
  int lost = 0;
  if (c.scoreOne) {
    shootPipeAndGoldTogether(run);
    lost = static_cast<int>(run.tickIndex());
  } else {
    lost = missTheGoldApple(run);
  }
  ASSERT_EQ(Inspect::score(run.layer()), c.scoreOne ? 1 : 0);
  // Emptied after the loss, so that a write found below was made during the wait for the panel or
  // together with it.
  run.rec().clear();
  while (run.tickIndex() < lost + 60) run.tick();
  ASSERT_EQ(run.sprites("menu/gameover.png").size(), 1u);

  const std::string write = "set NHIGH_SCORE " + std::to_string(c.scoreOne ? 1 : 0);
  EXPECT_EQ(run.rec().contains(write), c.written);
  EXPECT_EQ(labelText(run, level_node::kPanelRunScoreLabel), c.scoreOne ? "1" : "0");
  EXPECT_EQ(labelText(run, level_node::kPanelBestScoreLabel), c.shownBest);
}

INSTANTIATE_TEST_SUITE_P(
    LevelOne, BestScore,
    ::testing::Values(BestScoreCase{"NothingScoredNothingStored", false, 0, true, "0"},
                      BestScoreCase{"NothingScoredBelowTheBest", false, 3, false, "3"},
                      BestScoreCase{"AboveTheBest", true, 0, true, "1"},
                      BestScoreCase{"EqualToTheBest", true, 1, true, "1"},
                      BestScoreCase{"BelowTheBest", true, 2, false, "2"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ButtonCase {
  const char* name;
  ro::Vec2 at;
  const char* scene;
  // Must be the button that lies at `at`: the tap goes to the place, while the opacity is read
  // from the node with this tag.
  int tag;
};

class GameOverButton : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(GameOverButton, CrossFadesToItsScreen) {
  const ButtonCase& c = GetParam();
  LevelRun run(1);
  const int lost = missTheGoldApple(run);
  while (run.tickIndex() < lost + 60) run.tick();
  const auto button = run.node(c.tag);
  ASSERT_NE(button, nullptr);
  run.rec().clear();
  // tap() runs one tick and leaves the release queued, so the scene change, the sound and the
  // dimming all come from the press.
  run.tap(c.at);
  // The new scene counts as the running one from the start of the cross-fade, not from its end.
  EXPECT_EQ(run.stage().runningScene()->name(), c.scene);
  ASSERT_TRUE(run.stage().transition().has_value());
  EXPECT_EQ(run.stage().transition()->kind, ro::TransitionKind::CrossFade);
  EXPECT_DOUBLE_EQ(run.stage().transition()->seconds, 1.0);
  EXPECT_TRUE(run.rec().contains("sound Sounds/sfx_menu_move4.wav"));
  EXPECT_EQ(button->opacity(), 77);
}

// "Level1Scene" is the level select, not level 1, and the retry button is tapped at kNextButton
// because it shares that place.
INSTANTIATE_TEST_SUITE_P(
    LevelOne, GameOverButton,
    ::testing::Values(ButtonCase{"Retry", kNextButton, "startScene", level_node::kRetryButton},
                      ButtonCase{"Menu", kMenuButton, "Level1Scene", level_node::kMenuButton}),
    [](const auto& info) { return std::string(info.param.name); });

// gtest registers the parameterised tests as LevelOne/GameOverButton, so this plain TEST can use
// the same name without mixing fixtures in one suite.
TEST(GameOverButton, TheNextButtonPlaceDoesNothingBeforeAClear) {
  LevelRun run(1);
  run.startCourse();
  run.tap(kNextButton);
  run.tick(5);
  EXPECT_EQ(run.stage().runningScene(), run.scene());
  EXPECT_FALSE(run.stage().transition().has_value());
}

}  // namespace
}  // namespace game::test
