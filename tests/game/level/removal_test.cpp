// Pieces leaving through the check zones: one per list per frame, the last one in list order.
// Real courses never bring two pieces of a list into a zone in the same frame, so these tests
// put them there by hand.
#include <gtest/gtest.h>

#include "level_run.h"

namespace game::test {
namespace {

constexpr ro::Vec2 kInLeftZone{-90, 150};
constexpr ro::Vec2 kInShooterZone{258, 100};

TEST(Removal, OnePipeHeadAndOneBodyLeaveAFrameTheLaterInListOrderFirst) {
  LevelRun run(3);
  run.startCourse();
  const auto heads = Inspect::pipeHeads(run.layer());  // copies: the pieces stay inspectable
  const auto bodies = Inspect::pipeBodies(run.layer());
  ASSERT_EQ(heads.size(), 6u);
  heads[0]->setPosition(kInLeftZone);
  heads[1]->setPosition(kInLeftZone);
  bodies[2]->setPosition(kInLeftZone);
  bodies[3]->setPosition(kInLeftZone);

  run.tick();
  EXPECT_TRUE(Inspect::pipeHeads(run.layer()).contains(heads[0].get()));
  EXPECT_FALSE(Inspect::pipeHeads(run.layer()).contains(heads[1].get()));
  EXPECT_EQ(heads[1]->parent(), nullptr);
  EXPECT_NE(heads[0]->parent(), nullptr);
  EXPECT_TRUE(Inspect::pipeBodies(run.layer()).contains(bodies[2].get()));
  EXPECT_FALSE(Inspect::pipeBodies(run.layer()).contains(bodies[3].get()));

  run.tick();
  EXPECT_FALSE(Inspect::pipeHeads(run.layer()).contains(heads[0].get()));
  EXPECT_EQ(heads[0]->parent(), nullptr);
  EXPECT_FALSE(Inspect::pipeBodies(run.layer()).contains(bodies[2].get()));
  EXPECT_EQ(Inspect::pipeHeads(run.layer()).size(), 4u);
  EXPECT_EQ(Inspect::pipeBodies(run.layer()).size(), 4u);
  // The removal is no loss.
  EXPECT_TRUE(Inspect::scrolling(run.layer()));
}

TEST(Removal, ApplesStillReachingAZoneAfterALossRepeatTheLossButNotThePanel) {
  LevelRun run(3);
  run.startCourse();
  const auto apples = Inspect::apples(run.layer());
  ASSERT_EQ(apples.size(), 5u);
  apples[0]->setPosition(kInShooterZone);
  apples[1]->setPosition(kInShooterZone);

  run.tick();
  EXPECT_EQ(apples[1]->parent(), nullptr);
  EXPECT_NE(apples[0]->parent(), nullptr);
  EXPECT_EQ(run.rec().count("sound Sounds/falling.wav"), 1u);
  EXPECT_EQ(run.rec().count("bridge showBanner"), 1u);
  EXPECT_EQ(run.sprites("ong.png").size(), 1u);
  EXPECT_FALSE(Inspect::scrolling(run.layer()));

  // The course stands still, yet the second apple is in the zone: it goes next.
  run.tick();
  EXPECT_EQ(apples[0]->parent(), nullptr);
  EXPECT_EQ(run.rec().count("sound Sounds/falling.wav"), 2u);
  EXPECT_EQ(run.rec().count("bridge showBanner"), 2u);
  EXPECT_EQ(run.sprites("ong.png").size(), 2u);
  EXPECT_EQ(Inspect::apples(run.layer()).size(), 3u);

  run.tick(59);
  EXPECT_EQ(run.sprites("menu/gameover.png").size(), 1u);
  run.tick(120);
  EXPECT_EQ(run.sprites("menu/gameover.png").size(), 1u);
}

TEST(Removal, ATouchOfTheLeftZoneAlsoCostsAnApple) {
  LevelRun run(2);
  run.startCourse();
  const auto apple = Inspect::apples(run.layer())[0];
  apple->setPosition(kInLeftZone);
  run.tick();
  EXPECT_EQ(apple->parent(), nullptr);
  EXPECT_FALSE(Inspect::scrolling(run.layer()));
  EXPECT_EQ(run.sprites("image/apple.png").size(), 1u);  // the falling one
}

}  // namespace
}  // namespace game::test
