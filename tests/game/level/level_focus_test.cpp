// What the keyboard and gamepad focus can rest on in a level, in each of its states: exactly
// what a touch there could press now; and a key press on it does what that touch does.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "level_run.h"
#include "ro/focus_navigator.h"

namespace game::test {
namespace {

// The tags of the focus stops in reading order, and the tag the focus starts on (0: none).
struct Stops {
  std::vector<int> tags;
  int first = 0;
  bool operator==(const Stops&) const = default;
};

Stops stopsOf(LevelRun& run) {
  ro::FocusNavigator& focus = run.stage().focus();
  const ro::Scene& scene = *run.stage().runningScene();
  Stops stops;
  for (const ro::FocusStop& s : focus.buttons(scene)) stops.tags.push_back(s.node->tag());
  if (const auto first = focus.current(scene)) stops.first = first->node->tag();
  return stops;
}

int loseTheRun(LevelRun& run) {
  run.startCourse();
  while (!Inspect::goldApples(run.layer()).empty() && run.tickIndex() < 1000) run.tick();
  return static_cast<int>(run.tickIndex());
}

TEST(LevelFocus, ThePromptThenNothingWhileTheRunIsLiveThenThePanelsButtons) {
  LevelRun run(1);
  run.tick();
  EXPECT_EQ(stopsOf(run), (Stops{{level_node::kStartPrompt}, level_node::kStartPrompt}));
  const int lost = loseTheRun(run);
  EXPECT_EQ(stopsOf(run), Stops{}) << "a live run has nothing to press";
  while (run.tickIndex() < lost + 59) run.tick();
  EXPECT_EQ(stopsOf(run), Stops{}) << "the panel is not there yet";
  run.tick();
  EXPECT_EQ(stopsOf(run),
            (Stops{{level_node::kMenuButton, level_node::kRetryButton}, level_node::kRetryButton}));
}

struct ClearCase {
  int level;
  const char* nextSound;  // what pressing the next-level button plays
  int first;              // where the focus starts on the clear panel
};

class ClearPanelFocus : public ::testing::TestWithParam<ClearCase> {};

// The last level's next button is shown dimmed and only refuses: a touch there plays the
// refusal, so a press of it does too; the focus starts on the menu button instead.
TEST_P(ClearPanelFocus, MenuAndNextAndAPressOfNextDoesWhatATouchThereDoes) {
  const ClearCase& c = GetParam();
  LevelRun run(c.level);
  run.startCourse();
  Inspect::clear(run.layer());
  run.tick(61);
  EXPECT_EQ(stopsOf(run),
            (Stops{{level_node::kMenuButton, level_node::kNextLevelButton}, c.first}));
  run.tick(ro::Stage::kButtonSettleTicks);  // the panel has settled and takes keys
  if (c.first == level_node::kMenuButton) {
    run.stage().queueKeyPressed(ro::Key::Right);
    run.tick();
  }
  run.rec().clear();
  run.stage().queueKeyPressed(ro::Key::Enter);
  run.tick();
  EXPECT_TRUE(run.rec().contains(std::string("sound ") + c.nextSound));
  EXPECT_TRUE(run.rec().contains("log touchPoint.x..470.000000"));
  EXPECT_TRUE(run.rec().contains("log touchPoint.y..92.000000"));
}

INSTANTIATE_TEST_SUITE_P(
    Levels, ClearPanelFocus,
    ::testing::Values(ClearCase{1, "Sounds/sfx_menu_move4.wav", level_node::kNextLevelButton},
                      ClearCase{10, "Sounds/sfx_sounds_error4.wav", level_node::kMenuButton}),
    [](const auto& info) { return "Level" + std::to_string(info.param.level); });

// The markers' quads in the frame the stage would draw now.
int frameQuads(LevelRun& run) {
  ro::DrawList list;
  run.stage().buildDrawList(list);
  return static_cast<int>(std::count_if(list.quads.begin(), list.quads.end(), [](const auto& q) {
    return q.source == ro::DrawQuad::Source::Solid && q.color == ro::FocusNavigator::kMarkerColor;
  }));
}

struct SettleCase {
  const char* name;
  ro::Key press;
};

class PanelSettles : public ::testing::TestWithParam<SettleCase> {};

// A player still pressing to fly when the game-over panel comes does not retry unseen: a press
// in its first half second presses nothing and the frame waits; the next press retries. So does a
// press held since before the panel, however long it repeats.
TEST_P(PanelSettles, APressInTheFirstHalfSecondOfTheGameOverPanelPressesNothing) {
  LevelRun run(1);
  run.tick();
  run.stage().queueKeyPressed(GetParam().press);  // the prompt, by key: the frame is to show
  run.tick();
  run.stage().queueKeyReleased(GetParam().press);
  const int lost = loseTheRun(run);
  // Held from the last moment of play through the panel's coming, repeating all along.
  while (run.tickIndex() < lost + 59) run.tick();
  run.stage().queueKeyPressed(GetParam().press);
  run.tick();
  const std::int64_t panel = run.tickIndex();
  ASSERT_NE(run.node(level_node::kRetryButton), nullptr) << "the panel came at tick " << panel;
  for (int i = 0; i < 20; ++i) {
    run.stage().queueKeyPressed(GetParam().press, true);
    run.tick();
  }
  run.stage().queueKeyReleased(GetParam().press);
  run.tick();
  // Pressed again and again through the first half second.
  while (run.tickIndex() < panel + ro::Stage::kButtonSettleTicks) {
    EXPECT_EQ(frameQuads(run), 0) << "tick " << run.tickIndex();
    run.stage().queueKeyPressed(GetParam().press);
    run.tick();
    run.stage().queueKeyReleased(GetParam().press);
    run.tick();
  }
  EXPECT_EQ(run.stage().runningScene()->name(), "GameScene") << "retried unseen";
  while (run.tickIndex() <= panel + ro::Stage::kButtonSettleTicks) run.tick();
  EXPECT_GT(frameQuads(run), 0) << "the frame shows on retry once the panel has settled";
  run.stage().queueKeyPressed(GetParam().press);
  run.tick();
  EXPECT_EQ(run.stage().runningScene()->name(), "startScene");
}

INSTANTIATE_TEST_SUITE_P(Keys, PanelSettles,
                         ::testing::Values(SettleCase{"Space", ro::Key::Space},
                                           SettleCase{"Enter", ro::Key::Enter},
                                           SettleCase{"PadA", ro::Key::PadA}),
                         [](const auto& info) { return std::string(info.param.name); });

// An apple missed after a clear brings the game-over panel over the clear panel: its retry
// button lies on the next button, and one touch there presses both, so they are one stop.
TEST(LevelFocus, TwoPanelsAtOnceGiveOneStopForEachPlace) {
  LevelRun run(3);
  run.startCourse();
  Inspect::clear(run.layer());
  run.tick(61);
  const int lost = loseTheRun(run);
  while (run.tickIndex() < lost + 61) run.tick();
  ASSERT_NE(run.node(level_node::kRetryButton), nullptr);
  EXPECT_EQ(stopsOf(run).tags.size(), 2u);
}

}  // namespace
}  // namespace game::test
