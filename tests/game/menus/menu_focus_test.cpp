// What the keyboard and gamepad focus can rest on in the menu and the level select: exactly
// what a touch there could press now, starting where a player would most likely go.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/screens.h"
#include "front_platform.h"
#include "menus/level1_scene.h"
#include "menus/menu_scene.h"
#include "ro/focus_navigator.h"

namespace game {
namespace {

using test::FrontPlatform;

// The tags of the focus stops in reading order, and the tag the focus starts on.
struct Stops {
  std::vector<int> tags;
  int first = 0;
};

Stops stopsOf(FrontPlatform& p) {
  ro::FocusNavigator& focus = p.stage().focus();
  const ro::Scene& scene = *p.stage().runningScene();
  Stops stops;
  for (const ro::FocusStop& s : focus.buttons(scene)) stops.tags.push_back(s.node->tag());
  if (const auto first = focus.current(scene)) stops.first = first->node->tag();
  return stops;
}

TEST(MenuFocus, StartRankAndSoundButNotTheHiddenMusicButton) {
  FrontPlatform p;
  p.stage().runWithScene(createMenuScene(p.engine()));
  p.step();
  const Stops stops = stopsOf(p);
  EXPECT_EQ(stops.tags,
            (std::vector<int>{MenuScene::kSoundTag, MenuScene::kStartTag, MenuScene::kRankTag}));
  EXPECT_EQ(stops.first, MenuScene::kStartTag);
}

struct SelectCase {
  const char* name;
  std::map<std::string, int> stored;
  std::vector<int> levels;  // the numbers that are stops, in reading order
  int first;                // the level the focus starts on
};

class LevelSelectFocus : public ::testing::TestWithParam<SelectCase> {};

TEST_P(LevelSelectFocus, UnlockedApplesAndTheButtonBelowStartingOnTheFurthestLevelOpen) {
  const SelectCase& c = GetParam();
  FrontPlatform p;
  for (const auto& [key, value] : c.stored) p.put(key, value);
  p.stage().runWithScene(createLevelSelectScene(p.engine()));
  p.step();
  std::vector<int> tags;
  for (int level : c.levels) tags.push_back(level + Level1Scene::kAppleTagBase);
  tags.push_back(Level1Scene::kExtraButtonTag);  // the lowest on the screen
  const Stops stops = stopsOf(p);
  EXPECT_EQ(stops.tags, tags);
  EXPECT_EQ(stops.first, c.first + Level1Scene::kAppleTagBase);
}

INSTANTIATE_TEST_SUITE_P(
    Progress, LevelSelectFocus,
    ::testing::Values(
        SelectCase{"FreshInstall", {}, {1}, 1},
        SelectCase{
            "ThreeCleared", {{"LV1CLEAR", 1}, {"LV2CLEAR", 1}, {"LV3CLEAR", 1}}, {1, 2, 3, 4}, 4},
        SelectCase{"SixCleared",
                   {{"LV1CLEAR", 1},
                    {"LV2CLEAR", 1},
                    {"LV3CLEAR", 1},
                    {"LV4CLEAR", 1},
                    {"LV5CLEAR", 1},
                    {"LV6CLEAR", 1}},
                   {1, 2, 3, 4, 5, 6, 7},
                   7},
        // A clear stored out of turn unlocks only the level after it, as the touches find.
        SelectCase{"AGapInTheClears", {{"LV1CLEAR", 1}, {"LV3CLEAR", 1}}, {1, 2, 4}, 2},
        SelectCase{"AClearMarkerOtherThanOne", {{"LV1CLEAR", 2}}, {1}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game
