// Which look a level wears: levels 2 … 10 draw one of three at set-up, right after seeding the
// generator with the clock; level 1 always wears the default and draws nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "level_run.h"
#include "levels/level_factory.h"

namespace game::test {
namespace {

// What one draw should produce. The mark is the colour expected on the ball2.png sprite.
struct Look {
  const char* background;
  const char* body;
  const char* head;
  bool moon;
  ro::Color3 mark;
};

// The index is the number drawn, so the order matters: 1 is the only look with purple pipes and a
// moon, and 2 keeps the default pipes but turns the marks black.
const Look kLooks[] = {
    {"image/bg/bg.png",
     "image/pipe/default/body.png",
     "image/pipe/default/head.png",
     false,
     {255, 255, 255}},
    {"image/bg/bg3.png",
     "image/pipe/purple/body.png",
     "image/pipe/purple/head.png",
     true,
     {255, 255, 255}},
    {"image/bg/bg2.png",
     "image/pipe/default/body.png",
     "image/pipe/default/head.png",
     false,
     {0, 0, 0}},
};

// Works out the draw independently of the level code. It reseeds the generator shared by the whole
// process, so whatever state was there before is lost.
long firstDraw(long seed) {
  srand48(seed);
  return lrand48() % 3;
}

// The tag must belong to a sprite with an image; a missing one would be a null dereference, not a
// failed check.
std::string backgroundOf(const ro::Node& layer, int tag) {
  return std::dynamic_pointer_cast<ro::Sprite>(layer.childByTag(tag))->image()->path;
}

bool hasMoon(const ro::Node& layer) {
  for (const auto& child : layer.children()) {
    auto s = std::dynamic_pointer_cast<ro::Sprite>(child);
    if (s && s->image()->path == "image/bg/moon.png") return true;
  }
  return false;
}

TEST(AssetDraw, LevelsTwoToTenDrawTheirLookFromTheFirstNumberAfterTheSeed) {
  ro::test::TestPlatform platform;
  for (int level = 2; level <= 10; ++level) {
    std::set<std::string> seen;
    for (long seed = 0; seed < 40; ++seed) {
      // The clock must be set before the scene is made, because set-up takes its seed from it.
      platform.clock.seconds = seed;
      // Called before the scene is made, so the numbers used up here do not count: set-up seeds
      // the generator again.
      const Look& look = kLooks[firstDraw(seed)];
      const auto layer = createLevelScene(platform.engine(), level)->children().at(0);
      ASSERT_EQ(backgroundOf(*layer, level_node::kFirstBackground), look.background)
          << level << " " << seed;
      ASSERT_EQ(backgroundOf(*layer, level_node::kSecondBackground), look.background);
      ASSERT_EQ(hasMoon(*layer), look.moon) << level << " " << seed;
      seen.insert(look.background);
    }
    // Proves that the 40 seeds reached all three looks, so none of them went unchecked.
    EXPECT_EQ(seen.size(), 3u) << level;
  }
}

TEST(AssetDraw, LevelOneAlwaysWearsTheDefaultAndLeavesTheGeneratorUntouched) {
  ro::test::TestPlatform platform;
  for (long seed = 0; seed < 40; ++seed) {
    platform.clock.seconds = seed;
    const auto layer = createLevelScene(platform.engine(), 1)->children().at(0);
    ASSERT_EQ(backgroundOf(*layer, level_node::kFirstBackground), "image/bg/bg.png");
    ASSERT_FALSE(hasMoon(*layer));
    // The scene seeded the generator and drew nothing from it.
    const long next = lrand48();
    // Starting again from the same seed gives the first number of the sequence. Had set-up drawn
    // even once, the number kept above would be the second.
    srand48(seed);
    ASSERT_EQ(next, lrand48()) << seed;
  }
}

class LookInPlay : public ::testing::TestWithParam<int> {};

TEST_P(LookInPlay, PipesAndMarksFollowTheLook) {
  const int draw = GetParam();
  long seed = 0;
  while (firstDraw(seed) != draw) ++seed;
  // The loop above stops at the smallest seed that gives the wanted draw, and that seed becomes
  // the run's clock below.
  const Look& look = kLooks[draw];

  LevelRun run(4, seed);
  run.startCourse();
  const auto mark = run.sprites("ball2.png").at(0);
  EXPECT_EQ(mark->color(), look.mark);
  EXPECT_EQ(Inspect::pipeBodies(run.layer())[0]->image()->path, look.body);
  EXPECT_EQ(Inspect::pipeHeads(run.layer())[0]->image()->path, look.head);
  const auto moon = run.sprites("image/bg/moon.png");
  // Checks the count first, so that the moon is only indexed when there is one.
  ASSERT_EQ(moon.size(), look.moon ? 1u : 0u);
  if (look.moon) {
    EXPECT_FLOAT_EQ(moon[0]->position().x, 555);
    EXPECT_FLOAT_EQ(moon[0]->position().y, 398);
    EXPECT_EQ(moon[0]->opacity(), 77);
    // The backgrounds also have order 0, so the place among the children decides which is drawn on
    // top.
    EXPECT_EQ(moon[0]->zOrder(), 0);
    // Over both halves of the background.
    const auto& children = run.layer().children();
    // Gives a node's index among the layer's children; a later index at equal order is drawn over
    // an earlier one.
    const auto at = [&](const ro::NodePtr& n) {
      return std::find(children.begin(), children.end(), n) - children.begin();
    };
    EXPECT_GT(at(moon[0]), at(run.node(level_node::kSecondBackground)));
  }
}

INSTANTIATE_TEST_SUITE_P(Draws, LookInPlay, ::testing::Values(0, 1, 2),
                         [](const auto& info) { return "Draw" + std::to_string(info.param); });

}  // namespace
}  // namespace game::test
