// Starting level 1's course from the prompt, and how its pieces stand and move.
#include <gtest/gtest.h>

#include "level_run.h"

namespace game::test {
namespace {

// Where a piece stands when it is built, before the course has moved.
struct Expected {
  const char* image;
  ro::Vec2 position;
};

// dx is the distance scrolled to the left since building: with 150, a piece built at x = 800 is
// expected at 650. The anchor is the bottom centre, so y is the height of the piece's base.
void expectAt(const ro::Sprite& piece, const Expected& e, float dx = 0) {
  EXPECT_EQ(piece.image()->path, e.image);
  EXPECT_FLOAT_EQ(piece.position().x, e.position.x - dx) << e.image;
  EXPECT_FLOAT_EQ(piece.position().y, e.position.y) << e.image;
  EXPECT_FLOAT_EQ(piece.anchor().x, 0.5f);
  EXPECT_FLOAT_EQ(piece.anchor().y, 0);
  EXPECT_EQ(piece.zOrder(), 1);
}

TEST(CourseStart, TappingThePromptShootsAndBuildsTheCourseOneTickLater) {
  LevelRun run(1);
  run.tap(kPrompt);

  EXPECT_TRUE(run.rec().contains("sound Sounds/swish-5.wav"));
  const auto marks = run.sprites("ball2.png");
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0]->color(), (ro::Color3{255, 255, 255}));
  EXPECT_EQ(marks[0]->zOrder(), 2);
  EXPECT_EQ(run.node(level_node::kStartPrompt), nullptr);
  EXPECT_FALSE(run.node(level_node::kAttemptLabel)->visible());
  // The tap's own tick only shoots and removes the prompt; the pieces follow in the next.
  EXPECT_TRUE(Inspect::pipeBodies(run.layer()).empty());

  run.tick();
  const auto& bodies = Inspect::pipeBodies(run.layer());
  const auto& heads = Inspect::pipeHeads(run.layer());
  const auto& gold = Inspect::goldApples(run.layer());
  ASSERT_EQ(bodies.size(), 1u);
  ASSERT_EQ(heads.size(), 1u);
  ASSERT_EQ(gold.size(), 1u);
  EXPECT_TRUE(Inspect::apples(run.layer()).empty());

  const Expected body{"image/pipe/default/body.png", {800, -210}};
  // The head's base is 400 above the body's, -210 + 400 = 190, and the apple's is 35 above that.
  const Expected head{"image/pipe/default/head.png", {800, 190}};
  const Expected apple{"image/goldApple.png", {800, 225}};
  expectAt(*bodies[0], body);
  expectAt(*heads[0], head);
  expectAt(*gold[0], apple);
  EXPECT_FALSE(bodies[0]->flipY());
  EXPECT_FLOAT_EQ(bodies[0]->rotation(), 0);

  // Drawn in building order: body, head, apple.
  std::vector<ro::Node*> pieces;
  // The three share a z-order, so their order among the children decides which is drawn over
  // which.
  for (const auto& child : run.layer().children()) {
    if (child->zOrder() == 1) pieces.push_back(child.get());
  }
  EXPECT_EQ(pieces, (std::vector<ro::Node*>{bodies[0].get(), heads[0].get(), gold[0].get()}));

  // The tick that builds the course does not move it: the first step here goes from 800 to 798.5,
  // the hundredth reaches 650. Checking each tick shows that the speed is even.
  for (int k = 1; k <= 100; ++k) {
    run.tick();
    ASSERT_FLOAT_EQ(bodies[0]->position().x, 800 - 1.5f * k);
  }
  expectAt(*bodies[0], body, 150);
  expectAt(*heads[0], head, 150);
  expectAt(*gold[0], apple, 150);
}

TEST(CourseStart, ATapOutsideThePromptShootsButStartsNothing) {
  LevelRun run(1);
  // This x is beyond the prompt, so the shot is fired but nothing is pressed.
  run.tap({900, 240});
  run.tick(10);
  EXPECT_TRUE(run.rec().contains("sound Sounds/swish-5.wav"));
  EXPECT_NE(run.node(level_node::kStartPrompt), nullptr);
  EXPECT_TRUE(run.node(level_node::kAttemptLabel)->visible());
  EXPECT_TRUE(Inspect::pipeBodies(run.layer()).empty());
}

TEST(CourseStart, TheCourseIsBuiltOnceHoweverOftenThePlayerTaps) {
  LevelRun run(1);
  // The first tap removes the prompt, so the later ones find nothing to press.
  for (int i = 0; i < 5; ++i) {
    run.tap(kPrompt);
    run.tick();
  }
  EXPECT_EQ(Inspect::pipeBodies(run.layer()).size(), 1u);
  EXPECT_EQ(Inspect::goldApples(run.layer()).size(), 1u);
}

TEST(CourseStart, MarksDriftWithTheCourseAndFadeAwayInTwoSeconds) {
  LevelRun run(1);
  run.tap(kPrompt);
  // Holding the sprite keeps it readable after the layer has removed it.
  const auto mark = run.sprites("ball2.png").at(0);
  const float x0 = mark->position().x;
  run.tick();
  EXPECT_FLOAT_EQ(mark->position().x, x0 - 1.5f);
  // 101 ticks after the tap, about 1.7 s, the mark is fading but present; 30 more pass the 120
  // ticks of two seconds.
  run.tick(100);
  EXPECT_TRUE(Inspect::marks(run.layer()).contains(mark.get()));
  EXPECT_LT(mark->opacity(), 255);
  run.tick(30);
  EXPECT_FALSE(Inspect::marks(run.layer()).contains(mark.get()));
  EXPECT_EQ(mark->parent(), nullptr);
}

}  // namespace
}  // namespace game::test
