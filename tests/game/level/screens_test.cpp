// The level screen as set up, the factory that makes the ten scenes, and the back key.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "level_run.h"
#include "levels/level_factory.h"
#include "ro/label.h"

namespace game::test {
namespace {

// The expected values are literals, so a change to the level's layout has to be repeated here on
// purpose. LevelRun sets up level 1, and no tick or touch is sent before the checks.
TEST(LevelSetUp, BuildsTheScreenBeforeTheFirstTap) {
  LevelRun run(1);
  // One row for a sprite found by tag. The rows below fill the fields by position, so a new field
  // must be added in the same place in each row.
  struct Tagged {
    int tag;
    const char* image;
    int z;
    ro::Vec2 position;
    ro::Vec2 anchor;
    bool visible;
  };
  // The two backgrounds share an image and stand side by side: their anchor is the lower left
  // corner and the second starts 800 to the right of the first. Both check zones have an image and
  // a place but must stay invisible.
  const Tagged expected[] = {
      {level_node::kShooter, "image/target/robot/a_0.png", 10, {300, 240}, {0.5f, 0.5f}, true},
      {level_node::kLeftCheckZone, "image/check.png", 55, {-100, 0}, {0, 0}, false},
      {level_node::kFirstBackground, "image/bg/bg.png", 0, {0, 0}, {0, 0}, true},
      {level_node::kSecondBackground, "image/bg/bg.png", 0, {800, 0}, {0, 0}, true},
      {level_node::kShooterCheckZone, "image/check.png", 55, {248, 0}, {0, 0}, false},
      {level_node::kStartPrompt, "image/anywhere.png", 1000, {400, 240}, {0.5f, 0.5f}, true},
  };
  for (const Tagged& e : expected) {
    const auto sprite = std::dynamic_pointer_cast<ro::Sprite>(run.node(e.tag));
    // The cast gives null both for a missing tag and for a node that is no sprite, so this one
    // check covers both and stops the test before the pointer is used.
    ASSERT_TRUE(sprite) << e.tag;
    EXPECT_EQ(sprite->image()->path, e.image) << e.tag;
    EXPECT_EQ(sprite->zOrder(), e.z) << e.tag;
    EXPECT_FLOAT_EQ(sprite->position().x, e.position.x) << e.tag;
    EXPECT_FLOAT_EQ(sprite->position().y, e.position.y) << e.tag;
    EXPECT_FLOAT_EQ(sprite->anchor().x, e.anchor.x) << e.tag;
    EXPECT_FLOAT_EQ(sprite->anchor().y, e.anchor.y) << e.tag;
    EXPECT_EQ(sprite->visible(), e.visible) << e.tag;
  }
  EXPECT_TRUE(run.sprites("image/bg/moon.png").empty());
  EXPECT_EQ(run.node(level_node::kClearBall), nullptr);

  struct Text {
    int tag;  // kNoTag: the untagged level label
    const char* text;
    float size;
    int outline;
    ro::Vec2 position;
    int z;
  };
  const Text labels[] = {
      {level_node::kScoreLabel, "0", 50, 5, {80, 420}, 100},
      {level_node::kPanelRunScoreLabel, "", 15, 2, {392, 231}, 1700},
      {level_node::kPanelBestScoreLabel, "", 15, 2, {392, 160}, 1700},
      {level_node::kAttemptLabel, "ATTEMPT 1", 25, 3, {400, 423}, 100},
      {ro::Node::kNoTag, "LEVEL.1", 27, 2, {110, 28}, 100},
  };
  // One label has no tag, so the labels are found by walking the layer's children instead of by a
  // tag lookup.
  for (const Text& e : labels) {
    std::shared_ptr<ro::Label> label;
    for (const auto& child : run.layer().children()) {
      auto l = std::dynamic_pointer_cast<ro::Label>(child);
      // An untagged label must also match by text, as the tag alone would not tell it from other
      // untagged labels. For a tagged one the text is left out here, so a wrong text fails in the
      // comparison below and not as a missing label.
      if (l && l->tag() == e.tag && (e.tag != ro::Node::kNoTag || l->text() == e.text)) label = l;
    }
    ASSERT_TRUE(label) << e.text;
    EXPECT_EQ(label->text(), e.text);
    EXPECT_EQ(label->style().fontPath, "Fonts/Ponderosa.ttf");
    EXPECT_FLOAT_EQ(label->style().fontSize, e.size) << e.text;
    EXPECT_EQ(label->style().outlineWidth, e.outline) << e.text;
    EXPECT_FLOAT_EQ(label->position().x, e.position.x) << e.text;
    EXPECT_FLOAT_EQ(label->position().y, e.position.y) << e.text;
    EXPECT_EQ(label->zOrder(), e.z) << e.text;
  }
}

// Goes through the factory directly, so that the stored count can be put in place before set-up
// reads it: 4 stored becomes 5, in the store and on the label alike.
TEST(LevelSetUp, StoresTheLevelAndCountsTheAttempt) {
  ro::test::TestPlatform platform;
  platform.store.values["TRY"] = 4;
  const auto scene = createLevelScene(platform.engine(), 7);
  EXPECT_EQ(platform.store.values["GAMELEVEL"], 7);
  EXPECT_EQ(platform.store.values["TRY"], 5);
  const auto layer = scene->children().at(0);
  EXPECT_EQ(
      std::dynamic_pointer_cast<ro::Label>(layer->childByTag(level_node::kAttemptLabel))->text(),
      "ATTEMPT 5");
  // Every write is flushed at once.
  const auto& lines = platform.rec.lines;
  // The recorder keeps entries in order, so the flush must be the very next entry. A write that is
  // the last entry fails on the bound check before the index goes past the end.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("set ", 0) == 0) {
      ASSERT_LT(i + 1, lines.size());
      EXPECT_EQ(lines[i + 1], "flush") << lines[i];
    }
  }
}

// A stored count at the top of the integers stays there: adding one would overflow (undefined,
// and shown as "ATTEMPT -2147483648" where it wraps).
TEST(LevelSetUp, TheAttemptCountStopsAtTheLargestInteger) {
  // Only INT_MAX is held back. A negative count is neither reset nor clamped: -5 goes to -4, and
  // INT_MIN simply goes up by one.
  const struct {
    int stored;
    int counted;
  } cases[] = {
      {0, 1}, {-5, -4}, {INT_MAX - 1, INT_MAX}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MIN + 1}};
  for (const auto& c : cases) {
    ro::test::TestPlatform platform;
    platform.store.values["TRY"] = c.stored;
    const auto scene = createLevelScene(platform.engine(), 1);
    EXPECT_EQ(platform.store.values["TRY"], c.counted) << c.stored;
    const auto layer = scene->children().at(0);
    // The label must show the number that was stored, so a count that is capped in one place but
    // not in the other fails here.
    EXPECT_EQ(
        std::dynamic_pointer_cast<ro::Label>(layer->childByTag(level_node::kAttemptLabel))->text(),
        "ATTEMPT " + std::to_string(c.counted));
  }
}

// No touch is sent in this test, so both movements must come from set-up alone.
TEST(LevelSetUp, TheBackgroundScrollsByItselfAndThePromptBlinks) {
  LevelRun run(1);
  run.tick(6 * 60 + 30);  // 6.5 s: half a cycle
  // At 60 ticks a second, 390 ticks are 6.5 s. A full cycle of 13 s covers 800, so half of it
  // moves both pictures 400 to the left. The tolerance is about the distance of one tick, 800 /
  // 780 ≈ 1.03.
  EXPECT_NEAR(run.node(level_node::kFirstBackground)->position().x, -400, 1.0);
  EXPECT_NEAR(run.node(level_node::kSecondBackground)->position().x, 400, 1.0);
  run.tick(6 * 60 + 30);  // a whole cycle: back where they began
  EXPECT_NEAR(run.node(level_node::kFirstBackground)->position().x, 0, 1.0);
  EXPECT_NEAR(run.node(level_node::kSecondBackground)->position().x, 800, 1.0);

  // A second run starts the blink from its beginning; the first has already been ticked for 13 s.
  LevelRun fresh(1);
  fresh.tick(50);  // 0.83 s: in the hidden half
  EXPECT_FALSE(fresh.node(level_node::kStartPrompt)->visible());
  fresh.tick(40);  // 1.5 s: shown again
  EXPECT_TRUE(fresh.node(level_node::kStartPrompt)->visible());
}

// The first scene's name carries no number, so the names are listed in full and level n is looked
// up at n - 1.
TEST(LevelFactory, MakesTheTenScenesByTheirTypeNames) {
  ro::test::TestPlatform platform;
  const char* names[] = {"GameScene",  "GameScene2", "GameScene3", "GameScene4", "GameScene5",
                         "GameScene6", "GameScene7", "GameScene8", "GameScene9", "GameScene10"};
  for (int n = 1; n <= 10; ++n) {
    const auto scene = createLevelScene(platform.engine(), n);
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->name(), names[n - 1]);
    // Exactly one child, the level layer: the other tests that use the factory reach the layer as
    // child 0.
    ASSERT_EQ(scene->children().size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<LevelLayer>(scene->children()[0]));
  }
  // A number outside 1 … 10 gives null, not a scene for the nearest level; 0 and 11 are the values
  // just past each end.
  for (int n : {-1, 0, 11, 100}) EXPECT_EQ(createLevelScene(platform.engine(), n), nullptr) << n;
}

// The name becomes the end of the test's name, so it must be unique in the list and hold only
// letters, digits or underscores.
struct BackCase {
  const char* name;
  ro::Key key;
  int when;  // 0: before the first tap, 1: mid-run, 2: on the game-over panel
  bool leaves;
};

class BackKey : public ::testing::TestWithParam<BackCase> {};

TEST_P(BackKey, LeavesForTheLevelSelectAtAnyTime) {
  const BackCase& c = GetParam();
  LevelRun run(1);
  // The stages build on each other: cases 1 and 2 both start the course and run 100 ticks, and
  // case 2 then runs 400 more without a touch, long enough to lose and have the panel built.
  if (c.when >= 1) {
    run.startCourse();
    run.tick(100);
  }
  if (c.when == 2) {
    run.tick(400);
    ASSERT_EQ(run.sprites("menu/gameover.png").size(), 1u);
  }
  // Counted before the key is sent, so that only a menu sound caused by the key itself would
  // change the number.
  const std::size_t sounds = run.rec().count("sound Sounds/sfx_menu_move4.wav");
  run.stage().queueKeyReleased(c.key);
  // The key is only queued above; this tick gives the stage the chance to act on it.
  run.tick();
  if (!c.leaves) {
    // Compares the scene objects, not their names, so a restart of the same level would fail too.
    EXPECT_EQ(run.stage().runningScene(), run.scene());
    return;
  }
  // The level select is already the running scene while the fade is still recorded as the current
  // transition.
  EXPECT_EQ(run.stage().runningScene()->name(), "Level1Scene");
  ASSERT_TRUE(run.stage().transition().has_value());
  EXPECT_EQ(run.stage().transition()->kind, ro::TransitionKind::Fade);
  EXPECT_DOUBLE_EQ(run.stage().transition()->seconds, 1.0);
  // An unchanged count means that the back key leaves without the menu sound.
  EXPECT_EQ(run.rec().count("sound Sounds/sfx_menu_move4.wav"), sounds);
}

INSTANTIATE_TEST_SUITE_P(
    Level, BackKey,
    ::testing::Values(BackCase{"EscapeBeforeTheFirstTap", ro::Key::Escape, 0, true},
                      BackCase{"BackspaceBeforeTheFirstTap", ro::Key::Backspace, 0, true},
                      BackCase{"EscapeMidRun", ro::Key::Escape, 1, true},
                      BackCase{"BackspaceOnThePanel", ro::Key::Backspace, 2, true},
                      BackCase{"EnterDoesNothing", ro::Key::Enter, 1, false},
                      BackCase{"SpaceDoesNothing", ro::Key::Space, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game::test
