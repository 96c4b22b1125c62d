// What the keyboard and gamepad focus can rest on in a level, in each of its states: exactly
// what a touch there could press now; and a key press on it does what that touch does.
#include <gtest/gtest.h>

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
