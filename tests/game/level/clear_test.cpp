// Level 1 played to its clear: the robot climbs, drops through the gold apple's height as the
// apple passes, and the tap at that moment collects it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "level_run.h"
#include "ro/label.h"

namespace game::test {
namespace {

// Tick 1 presses the prompt (the course is built in tick 2 and moves from tick 3); the robot
// rests at the top until the release in tick 287, and after tick 335 it has fallen 49 frames,
// to y ≈ 235, while the apple's centre line has come to x = 300.5. The tap of tick 336 uses
// that aim.
constexpr int kRelease = 287;
// The tests below count from this tick: the coin sound comes 12 ticks later, the clear after 60
// and the panel after 120.
constexpr int kShotTick = 336;

// Each test starts right after the collecting shot, with the tick index at kShotTick and the lines
// recorded before the shot marked off.
class LevelOneClear : public ::testing::Test {
 protected:
  void SetUp() override {
    // Stops one tick early, because the shot itself takes tick kShotTick.
    run.holdAtTopThenFall(kRelease, kShotTick - 1);
    const auto& gold = Inspect::goldApples(run.layer());
    ASSERT_EQ(gold.size(), 1u);
    // The copied pointer keeps the sprite alive once the layer drops it, so a test can still look
    // at its parent.
    apple = gold[0];
    // Checks the aim before shooting: it must touch the apple and miss the pipe head. If the
    // timing of the climb or the course shifts, set-up fails here and not in some later check on
    // the score.
    ASSERT_TRUE(shotTouches(run.aim(), apple->boundingBox())) << run.aim().y;
    ASSERT_FALSE(shotTouches(run.aim(), Inspect::pipeHeads(run.layer())[0]->boundingBox()));
    // The effects are placed relative to where the apple was just before the shot, so this is
    // saved first.
    applePosition = apple->position();
    before = run.rec().lines.size();
    run.shoot();
    ASSERT_EQ(run.tickIndex(), kShotTick);
  }

  // Lines recorded since the shot, in order.
  std::vector<std::string> sinceShot() const {
    return {run.rec().lines.begin() + static_cast<std::ptrdiff_t>(before), run.rec().lines.end()};
  }
  // Matches a subsequence: other lines may come in between. Stepping past each match makes a
  // repeated entry need its own line, so two "flush" entries need two flushes.
  bool recordedInOrder(const std::vector<std::string>& wanted) const {
    const auto lines = sinceShot();
    auto at = lines.begin();
    for (const auto& w : wanted) {
      at = std::find(at, lines.end(), w);
      if (at == lines.end()) return false;
      ++at;
    }
    return true;
  }
  std::size_t countSinceShot(const std::string& line) const {
    const auto lines = sinceShot();
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
  }
  // Takes an absolute tick, not a number of ticks, and does nothing if that tick has been reached.
  void tickUntil(int t) {
    while (run.tickIndex() < t) run.tick();
  }
  // The tag must belong to a label present in the level, because the cast's result is dereferenced
  // directly.
  std::string labelText(int tag) const {
    return std::dynamic_pointer_cast<ro::Label>(run.node(tag))->text();
  }

  LevelRun run{1};
  std::shared_ptr<ro::Sprite> apple;
  ro::Vec2 applePosition;
  std::size_t before = 0;
};

TEST_F(LevelOneClear, TheShotCollectsTheGoldApple) {
  EXPECT_EQ(Inspect::score(run.layer()), 1);
  EXPECT_EQ(labelText(level_node::kScoreLabel), "1");
  EXPECT_TRUE(Inspect::goldApples(run.layer()).empty());
  EXPECT_EQ(apple->parent(), nullptr);
  EXPECT_TRUE(recordedInOrder({"sound Sounds/swish-5.wav", "sound Sounds/sfx_exp_various3.wav"}));

  const auto burst = run.sprites("image/goldAni/a_0.png");
  ASSERT_EQ(burst.size(), 1u);
  EXPECT_FLOAT_EQ(burst[0]->position().x, applePosition.x - 15);
  EXPECT_FLOAT_EQ(burst[0]->position().y, applePosition.y - 10);
  EXPECT_EQ(burst[0]->zOrder(), 10);
  const auto points = run.sprites("image/score.png");
  ASSERT_EQ(points.size(), 1u);
  EXPECT_FLOAT_EQ(points[0]->position().x, applePosition.x - 15);
  const auto flash = run.sprites("hit.png");
  ASSERT_EQ(flash.size(), 1u);
  EXPECT_FLOAT_EQ(flash[0]->scaleX(), 0.7f);
  EXPECT_EQ(run.node(level_node::kCrosshair)->color(), (ro::Color3{255, 0, 0}));

  // 18 ticks are 0.3 s, by which time the crosshair is black again and the burst is gone. Both
  // images are looked up, since a burst still playing could show either.
  run.tick(18);
  EXPECT_EQ(run.node(level_node::kCrosshair)->color(), (ro::Color3{0, 0, 0}));
  EXPECT_TRUE(run.sprites("image/goldAni/a_0.png").empty());
  EXPECT_TRUE(run.sprites("image/goldAni/a_1.png").empty());
}

TEST_F(LevelOneClear, TheCoinSoundFollowsTheBurstByAFifthOfASecond) {
  // A fifth of a second is 12 ticks: silent after 11, played once on the next.
  tickUntil(kShotTick + 11);
  EXPECT_EQ(countSinceShot("sound Sounds/coin9.wav"), 0u);
  run.tick();
  EXPECT_EQ(countSinceShot("sound Sounds/coin9.wav"), 1u);
}

TEST_F(LevelOneClear, OneSecondLaterTheLevelIsClear) {
  // One tick short of the full second, to pin the clear to tick 60 after the shot.
  tickUntil(kShotTick + 59);
  EXPECT_EQ(countSinceShot("sound Sounds/applause.wav"), 0u);
  EXPECT_FALSE(Inspect::cleared(run.layer()));
  run.tick();
  // Each stored value is followed by its own flush, the clear flag before the reset of the try
  // count.
  EXPECT_TRUE(recordedInOrder({"sound Sounds/applause.wav", "bridge showBanner", "set LV1CLEAR 1",
                               "flush", "set TRY 0", "flush"}));
  EXPECT_EQ(run.storeValue("LV1CLEAR"), 1);
  EXPECT_EQ(run.storeValue("TRY"), 0);
  EXPECT_TRUE(Inspect::cleared(run.layer()));
  const auto face = run.sprites("smile.png");
  ASSERT_EQ(face.size(), 1u);
  EXPECT_EQ(face[0]->zOrder(), 77);
  EXPECT_FLOAT_EQ(face[0]->position().y, run.shooter().y);
  const auto ball = run.node(level_node::kClearBall);
  ASSERT_NE(ball, nullptr);
  EXPECT_FALSE(ball->visible());

  // The robot stops, taps no longer shoot, the course keeps moving.
  const float y = run.shooter().y;
  const float headX = Inspect::pipeHeads(run.layer())[0]->position().x;
  const auto swishes = countSinceShot("sound Sounds/swish-5.wav");
  run.tap({100, 400});
  run.tick();
  EXPECT_FLOAT_EQ(run.shooter().y, y);
  EXPECT_EQ(countSinceShot("sound Sounds/swish-5.wav"), swishes);
  // The tap takes one tick and tick() another, at 1.5 a tick: 3.0 in all.
  EXPECT_FLOAT_EQ(Inspect::pipeHeads(run.layer())[0]->position().x, headX - 3.0f);
}

TEST_F(LevelOneClear, TwoSecondsLaterTheClearPanelShowsTheScores) {
  // As with the clear, the panel is absent one tick before its time and complete on the next.
  tickUntil(kShotTick + 119);
  EXPECT_EQ(run.node(level_node::kNextLevelButton), nullptr);
  EXPECT_EQ(labelText(level_node::kPanelRunScoreLabel), "");
  run.tick();
  for (const char* image :
       {"menu/gameclear.png", "menu/menu2.png", "menu/start2.png", "menu/levelcomplete.png"}) {
    const auto pieces = run.sprites(image);
    ASSERT_EQ(pieces.size(), 1u) << image;
    EXPECT_EQ(pieces[0]->zOrder(), 1000);
  }
  EXPECT_FLOAT_EQ(run.node(level_node::kMenuButton)->position().x, 323);
  EXPECT_EQ(run.node(level_node::kNextLevelButton)->opacity(), 255);
  EXPECT_EQ(run.node(level_node::kRetryButton), nullptr);
  EXPECT_EQ(labelText(level_node::kPanelRunScoreLabel), "1");
  EXPECT_EQ(labelText(level_node::kPanelBestScoreLabel), "1");
  EXPECT_EQ(run.storeValue("NHIGH_SCORE"), 1);
  EXPECT_TRUE(recordedInOrder({"set NHIGH_SCORE 1", "flush", "sound Sounds/item.wav"}));

  // The title blinks: hidden half a second, shown half a second.
  const auto title = run.sprites("menu/levelcomplete.png")[0];
  // The two looks are 30 ticks apart, the length of one half of the blink, so the title must have
  // switched in between.
  run.tick(40);
  EXPECT_FALSE(title->visible());
  run.tick(30);
  EXPECT_TRUE(title->visible());
}

TEST_F(LevelOneClear, TheNextButtonOpensLevelTwo) {
  tickUntil(kShotTick + 120);
  // The tap comes straight after the tick that brings up the panel, so the button must work from
  // the start.
  run.tap(kNextButton);
  EXPECT_EQ(run.stage().runningScene()->name(), "GameScene2");
  ASSERT_TRUE(run.stage().transition().has_value());
  EXPECT_EQ(run.stage().transition()->kind, ro::TransitionKind::Fade);
  EXPECT_DOUBLE_EQ(run.stage().transition()->seconds, 1.0);
  // The fade holds on to the level it leaves, whose nodes can still be read below.
  EXPECT_EQ(run.stage().transition()->from, run.scene());
  EXPECT_EQ(countSinceShot("sound Sounds/sfx_menu_move4.wav"), 1u);
  EXPECT_EQ(run.node(level_node::kNextLevelButton)->opacity(), 77);
}

TEST_F(LevelOneClear, TheShineShowerFallsFromTheTopEdgeInFourSizes) {
  tickUntil(kShotTick + 60);
  const auto& effects = Inspect::effectLayer(run.layer());
  ASSERT_TRUE(effects);
  EXPECT_EQ(effects->zOrder(), 5000);
  EXPECT_TRUE(effects->children().empty());

  // Tells new flakes from known ones by address. This works because the loop lasts two seconds and
  // a flake lives seven, so no address is freed and used again meanwhile.
  std::set<const ro::Node*> seen;
  std::set<float> scales;
  // Both start outside the range 1 to 800, so the first flake sets them.
  float minX = 1000, maxX = -1000;
  // Weak, so that watching the flake during the shower does not prolong its life.
  std::weak_ptr<ro::Node> firstFlake;
  for (int i = 0; i < 120; ++i) {
    run.tick();
    for (const auto& flake : effects->children()) {
      // A flake is checked only in the tick it first appears, while it is still at the top edge.
      if (!seen.insert(flake.get()).second) continue;
      if (firstFlake.expired()) firstFlake = flake;
      ASSERT_FLOAT_EQ(flake->position().y, 480);
      const float x = flake->position().x;
      // The round trip through int shows that x is a whole number.
      ASSERT_EQ(x, static_cast<float>(static_cast<int>(x)));
      ASSERT_GE(x, 1);
      ASSERT_LE(x, 800);
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      scales.insert(flake->scaleX());
      ASSERT_EQ(flake->zOrder(), 1500);
    }
  }
  // A 0.01 s timer: a hundred flakes a second.
  EXPECT_NEAR(static_cast<double>(seen.size()), 200.0, 2.0);
  // Compares the full set, so a missing size fails as much as an unexpected one.
  EXPECT_EQ(scales, (std::set<float>{0.3f, 0.4f, 0.5f, 0.7f}));
  EXPECT_LT(minX, 100);
  EXPECT_GT(maxX, 700);

  // Each flake lives its seven seconds, turning, and goes.
  const auto first = firstFlake.lock();
  ASSERT_TRUE(first);
  // The first flake appears about a tick into the shower and lasts 420 ticks: it is still there
  // after 400 and gone by 430.
  tickUntil(kShotTick + 60 + 400);
  EXPECT_NE(first->parent(), nullptr);
  EXPECT_GT(first->rotation(), 600);
  tickUntil(kShotTick + 60 + 430);
  EXPECT_EQ(first->parent(), nullptr);
}

}  // namespace
}  // namespace game::test
