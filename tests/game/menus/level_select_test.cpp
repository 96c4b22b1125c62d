/*
 * Builds the level select screen on a test platform with a prepared store and checks what it
 * shows, writes back, plays and opens. A test first puts its stored values, then creates the
 * scene, sends touches or keys, and reads the outcome from the nodes, the store and the recorder's
 * lines. Where only the effect of one action matters, the length of the record is taken beforehand
 * and just the lines added since are examined. Opacity carries the state of numbers and buttons:
 * 255 is full, 77 is dimmed, which means locked or pressed. Parameterised suites cover the
 * unlocking rule, the touch area, sound settings and the limits of the total.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <string>
#include <vector>

#include "app/screens.h"
#include "front_platform.h"
#include "menus/level1_scene.h"

namespace game {
namespace {

using test::FrontPlatform;
using test::levelSceneName;

// Canvas point at which the tests touch the extra button; it has to stay on that button if the
// layout moves.
constexpr ro::Vec2 kExtraButton{750, 52};

// Asks the scene class itself for the position, so touches follow the numbers when the layout
// changes.
ro::Vec2 numberAt(int level) { return Level1Scene::numberPosition(level); }

// Googletest makes a new fixture for each test, so store, record and stage start afresh every
// time. Stored values that the screen depends on are put in before open().
class LevelSelect : public ::testing::Test {
 protected:
  // Runs the scene and then one step, so that the tests look at a screen that has been through a
  // frame.
  void open() {
    p.stage().runWithScene(createLevelSelectScene(p.engine()));
    p.step();
  }
  // Number labels are tagged with the level plus a base: level 3 has the tag kLevelTagBase + 3.
  ro::Label* number(int level) { return p.labelByTag(level + Level1Scene::kLevelTagBase); }
  // Collects the levels whose number is at full opacity, which are the ones that can be started.
  // It also fails on a missing label or on an opacity other than 255 or 77. The ASSERT macros need
  // a function returning void, so the null check uses EXPECT and the ifs below keep a missing
  // label from being dereferenced.
  std::set<int> fullNumbers() {
    std::set<int> full;
    for (int n = 1; n <= 10; ++n) {
      EXPECT_NE(number(n), nullptr) << n;
      if (number(n) && number(n)->opacity() == 255) full.insert(n);
      if (number(n)) {
        EXPECT_TRUE(number(n)->opacity() == 255 || number(n)->opacity() == 77);
      }
    }
    return full;
  }
  void tap(ro::Vec2 at) { p.tap(at.x, at.y); }
  // Lists the recorded scene changes without the line that running the select screen itself
  // leaves, so an empty result means that nothing has been opened since open().
  std::vector<std::string> sceneChanges() const {
    std::vector<std::string> out;
    for (const auto& line : p.rec.lines) {
      if (line.starts_with("scene ") && line != "scene Level1Scene none 0.0") out.push_back(line);
    }
    return out;
  }

  FrontPlatform p;
};

// Level 1 depends on no stored clear, so it alone is offered. The total is written even when it is
// zero.
TEST_F(LevelSelect, EmptyStoreOffersLevelOneAndATotalOfZero) {
  open();
  EXPECT_EQ(fullNumbers(), std::set<int>{1});
  ASSERT_NE(p.labelByTag(Level1Scene::kTotalTag), nullptr);
  EXPECT_EQ(p.labelByTag(Level1Scene::kTotalTag)->text(), "0");
  EXPECT_TRUE(p.rec.contains("set L1TopTotal 0"));
  EXPECT_EQ(p.stored("L1TopTotal"), 0);
}

TEST_F(LevelSelect, NumbersAndHeadingUseTheFontWithTheirOutlines) {
  open();
  for (int n = 1; n <= 10; ++n) {
    const ro::Label* label = number(n);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), std::to_string(n));
    EXPECT_EQ(label->style().fontPath, "Fonts/Ponderosa.ttf");
    // The two-digit 10 is set smaller than the single digits.
    EXPECT_EQ(label->style().fontSize, n == 10 ? 40 : 50);
    EXPECT_EQ(label->style().outlineWidth, 5);
    EXPECT_EQ(label->position().x, numberAt(n).x);
    EXPECT_EQ(label->position().y, numberAt(n).y);
    EXPECT_EQ(label->zOrder(), 100);
  }
  const ro::Label* total = p.labelByTag(Level1Scene::kTotalTag);
  EXPECT_EQ(total->style().outlineWidth, 2);
  // The heading is found by its text among the layer's children, and the flag makes the test fail
  // if no label carries it. The cast skips children that are not labels.
  bool heading = false;
  for (const auto& child : p.layer()->children()) {
    auto* label = dynamic_cast<ro::Label*>(child.get());
    if (label && label->text() == "TOTAL LEVEL SCORE") {
      heading = true;
      EXPECT_EQ(label->style().outlineWidth, 3);
      EXPECT_EQ(label->style().fontSize, 25);
    }
  }
  EXPECT_TRUE(heading);
}

struct LockCase {
  const char* name;
  std::vector<std::pair<int, int>> clears;  // level, stored LV<n>CLEAR
  std::set<int> startable;
  // Googletest finds this through argument-dependent lookup and prints the case name as the
  // parameter in its messages.
  friend void PrintTo(const LockCase& c, std::ostream* os) { *os << c.name; }
};

// LevelSelect already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class LevelLocks : public LevelSelect, public ::testing::WithParamInterface<LockCase> {};

// Level n + 1 opens only if LV<n>CLEAR is exactly 1. With level 4 alone cleared, 1 and 5 are
// startable but 2, 3 and 4 are not. Stored values of 2 and -1 unlock nothing, and a clear of level
// 10 has no next level to open.
TEST_P(LevelLocks, OnlyAClearedPreviousLevelUnlocks) {
  for (const auto& [level, value] : GetParam().clears) {
    p.put("LV" + std::to_string(level) + "CLEAR", value);
  }
  open();
  EXPECT_EQ(fullNumbers(), GetParam().startable);
}

std::vector<std::pair<int, int>> allCleared() {
  std::vector<std::pair<int, int>> all;
  for (int n = 1; n <= 10; ++n) all.emplace_back(n, 1);
  return all;
}

INSTANTIATE_TEST_SUITE_P(
    States, LevelLocks,
    ::testing::Values(LockCase{"nothing", {}, {1}}, LockCase{"fourOnly", {{4, 1}}, {1, 5}},
                      LockCase{"notExactlyOne", {{3, 2}, {5, -1}}, {1}},
                      LockCase{"lastUnlocksNothing", {{10, 1}}, {1}},
                      LockCase{"firstTwo", {{1, 1}, {2, 1}}, {1, 2, 3}},
                      LockCase{"all", allCleared(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelSelect, ALockedNumberDoesNothing) {
  p.put("LV4CLEAR", 1);
  open();
  // Marks the end of the record, so that the lines from opening the screen stay out of the
  // comparison below.
  const std::size_t m = p.rec.lines.size();
  tap(numberAt(2));
  EXPECT_EQ(p.sceneName(), "Level1Scene");
  EXPECT_EQ(number(2)->opacity(), 77);
  // The comparison is exact: the tap on the locked number may log its coordinates and nothing
  // else, neither a sound nor a scene change.
  EXPECT_EQ(p.linesSince(m), (std::vector<std::string>{"log x..275.000000", "log y..279.000000"}));

  // Level 5 follows the cleared level 4, so the same screen still reacts after the refused tap.
  p.down(numberAt(5).x, numberAt(5).y);
  EXPECT_EQ(sceneChanges(), std::vector<std::string>{"scene GameScene5 fade 3.0"});
}

// The apple drawn behind a number is the button a player sees: a touch anywhere on it opens the
// level as one on the number does, and beside it nothing. Offsets from the number, in canvas
// points (y up: the leaf is above).
struct AppleTouchCase {
  const char* name;
  ro::Vec2 offset;
  bool opens;
};

class AppleTouch : public ::testing::TestWithParam<AppleTouchCase> {};

// With levels 1 to 9 cleared all ten can be started, so a touch that opens nothing has missed the
// apple rather than met a lock. Each level gets its own platform because a hit leaves the select
// screen.
TEST_P(AppleTouch, OpensTheLevelAsTheNumberDoesAndNothingBesideIt) {
  for (int level = 1; level <= 10; ++level) {
    SCOPED_TRACE(level);
    FrontPlatform p;
    for (int n = 1; n <= 9; ++n) p.put("LV" + std::to_string(n) + "CLEAR", 1);
    p.stage().runWithScene(createLevelSelectScene(p.engine()));
    p.step();
    const std::size_t m = p.rec.lines.size();
    const ro::Vec2 at{numberAt(level).x + GetParam().offset.x,
                      numberAt(level).y + GetParam().offset.y};
    p.down(at.x, at.y);
    std::vector<std::string> changes;
    // Only scene lines are compared, since a touch logs its coordinates whether it hits or not.
    for (const auto& line : p.linesSince(m)) {
      if (line.starts_with("scene ")) changes.push_back(line);
    }
    const std::vector<std::string> opened = {"scene " + levelSceneName(level) + " fade 3.0"};
    EXPECT_EQ(changes, GetParam().opens ? opened : std::vector<std::string>{});
  }
}

// The points lie on both sides of the touch area's edges. To the right, 38 points out still opens
// and 48 does not; below, the limit falls between 36 and 48; above, between the leaf at 55 and the
// miss at 64.
INSTANTIATE_TEST_SUITE_P(
    Points, AppleTouch,
    ::testing::Values(AppleTouchCase{"theNumber", {0, 0}, true},
                      AppleTouchCase{"leftOfTheNumberOnTheApple", {-38, -5}, true},
                      AppleTouchCase{"rightOfTheNumberOnTheApple", {38, 10}, true},
                      AppleTouchCase{"theLeaf", {20, 55}, true},
                      AppleTouchCase{"theBottomOfTheApple", {0, -36}, true},
                      AppleTouchCase{"leftOfTheApple", {-48, 0}, false},
                      AppleTouchCase{"rightOfTheApple", {48, 0}, false},
                      AppleTouchCase{"itsShadowBelow", {0, -48}, false},
                      AppleTouchCase{"aboveTheLeaf", {0, 64}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelSelect, ALockedAppleDoesNothingEither) {
  open();
  const std::size_t m = p.rec.lines.size();
  p.tap(numberAt(2).x - 38, numberAt(2).y);
  EXPECT_EQ(p.sceneName(), "Level1Scene");
  for (const auto& line : p.linesSince(m)) EXPECT_FALSE(line.starts_with("scene ")) << line;
  // Nor does a touch on one apple open its neighbour: level 1's apple ends before level 2's.
  p.tap(numberAt(1).x + 60, numberAt(1).y);
  // This reads the whole record, so it covers both taps. Level 1 is startable here, so the second
  // tap would have opened it if its apple reached 60 points to the right.
  EXPECT_TRUE(sceneChanges().empty());
}

class StartEachLevel : public LevelSelect, public ::testing::WithParamInterface<int> {};

// The touch is pressed and never lifted: a level opens on the press. The new scene already counts
// as the running one while the fade is under way.
TEST_P(StartEachLevel, OpensThatLevelThroughALongFade) {
  for (int n = 1; n <= 9; ++n) p.put("LV" + std::to_string(n) + "CLEAR", 1);
  open();
  const int level = GetParam();
  p.down(numberAt(level).x, numberAt(level).y);
  EXPECT_EQ(sceneChanges(),
            std::vector<std::string>{"scene " + levelSceneName(level) + " fade 3.0"});
  EXPECT_EQ(p.sceneName(), levelSceneName(level));
}

INSTANTIATE_TEST_SUITE_P(Levels, StartEachLevel, ::testing::Range(1, 11));

// Only a stored SOUND of 0 means effects on; 1 and 2 both silence the menu sound.
struct LevelOneSoundCase {
  int sound;
  bool plays;
};

class LevelOneSound : public LevelSelect,
                      public ::testing::WithParamInterface<LevelOneSoundCase> {};

TEST_P(LevelOneSound, PlaysTheMenuSoundBeforeTheFadeOnlyWithEffectsOn) {
  p.put("SOUND", GetParam().sound);
  open();
  const std::size_t m = p.rec.lines.size();
  p.down(numberAt(1).x, numberAt(1).y);
  auto lines = p.linesSince(m);
  const auto change = std::find(lines.begin(), lines.end(), "scene GameScene fade 3.0");
  ASSERT_NE(change, lines.end());
  const auto sound = std::find(lines.begin(), lines.end(), "sound Sounds/sfx_menu_move4.wav");
  EXPECT_EQ(sound != lines.end(), GetParam().plays);
  if (GetParam().plays) {
    // Iterators into the same vector compare by position, so this checks that the sound was
    // recorded before the scene change.
    EXPECT_LT(sound, change);
  }
  // The level's scene is the running one by now, so the select screen is reached as the
  // transition's outgoing scene. The pressed number has been dimmed to 77 there. The assertion
  // must come first, as the next line dereferences the optional.
  ASSERT_TRUE(p.stage().transition().has_value());
  const auto& selectLayer = p.stage().transition()->from->children().front();
  EXPECT_EQ(selectLayer->childByTag(1 + Level1Scene::kLevelTagBase)->opacity(), 77);
}

INSTANTIATE_TEST_SUITE_P(Sound, LevelOneSound,
                         ::testing::Values(LevelOneSoundCase{0, true}, LevelOneSoundCase{1, false},
                                           LevelOneSoundCase{2, false}));

// The stored bests 10, 0 and 25 give 35; levels without a stored best add nothing.
TEST_F(LevelSelect, TotalsTheBestScoresAndTheNextMenuSubmitsIt) {
  p.put("NHIGH_SCORE", 10);
  p.put("NHIGH_SCORE2", 0);
  p.put("NHIGH_SCORE3", 25);
  open();
  EXPECT_TRUE(p.rec.contains("set L1TopTotal 35"));
  EXPECT_EQ(p.labelByTag(Level1Scene::kTotalTag)->text(), "35");

  p.key(ro::Key::Escape);
  // Sixty steps see the one-second fade through, so that the tap lands on the menu. The total
  // travels there through the store under L1TopTotal.
  p.step(60);
  ASSERT_EQ(p.sceneName(), "MenuScene");
  p.tap(455, 115);
  EXPECT_TRUE(p.rec.contains("bridge submitScore orchard-total-score 35"));
}

// The old total of 500 must not enter the sum: the result is 40, not 540.
TEST_F(LevelSelect, TotalIsRecomputedNotAccumulated) {
  p.put("L1TopTotal", 500);
  p.put("NHIGH_SCORE7", 40);
  open();
  EXPECT_EQ(p.stored("L1TopTotal"), 40);
  EXPECT_EQ(p.labelByTag(Level1Scene::kTotalTag)->text(), "40");
}

// Best scores a stored file can hold add up beyond a 32-bit total; the total then stays at the
// end of the range it left, rather than wrapping round to the other end (INT_MAX + 1 showing as
// -2147483648).
struct TotalCase {
  const char* name;
  std::vector<std::pair<std::string, int>> bests;
  int total;
};

class LevelSelectTotal : public LevelSelect, public ::testing::WithParamInterface<TotalCase> {};

TEST_P(LevelSelectTotal, StaysInsideTheIntegersTheStoreHolds) {
  for (const auto& [key, value] : GetParam().bests) p.put(key, value);
  open();
  EXPECT_EQ(p.stored("L1TopTotal"), GetParam().total);
  EXPECT_EQ(p.labelByTag(Level1Scene::kTotalTag)->text(), std::to_string(GetParam().total));
}

// The limit applies to the finished sum, not to each addition. In back_inside, INT_MAX + INT_MAX -
// INT_MAX must give INT_MAX, whereas limiting after every step would stay at INT_MAX and then drop
// to 0. Ten bests of INT_MAX need a sum wider than 32 bits on the way.
INSTANTIATE_TEST_SUITE_P(
    Sums, LevelSelectTotal,
    ::testing::Values(
        TotalCase{"one_past_the_top", {{"NHIGH_SCORE", INT_MAX}, {"NHIGH_SCORE10", 1}}, INT_MAX},
        TotalCase{"every_best_at_the_top",
                  {{"NHIGH_SCORE", INT_MAX},
                   {"NHIGH_SCORE2", INT_MAX},
                   {"NHIGH_SCORE3", INT_MAX},
                   {"NHIGH_SCORE4", INT_MAX},
                   {"NHIGH_SCORE5", INT_MAX},
                   {"NHIGH_SCORE6", INT_MAX},
                   {"NHIGH_SCORE7", INT_MAX},
                   {"NHIGH_SCORE8", INT_MAX},
                   {"NHIGH_SCORE9", INT_MAX},
                   {"NHIGH_SCORE10", INT_MAX}},
                  INT_MAX},
        TotalCase{"exactly_the_top", {{"NHIGH_SCORE", INT_MAX - 5}, {"NHIGH_SCORE2", 5}}, INT_MAX},
        TotalCase{"past_the_bottom", {{"NHIGH_SCORE", INT_MIN}, {"NHIGH_SCORE3", -1}}, INT_MIN},
        // A large best and a negative one (a hand-edited file) still add up exactly.
        TotalCase{"back_inside",
                  {{"NHIGH_SCORE", INT_MAX}, {"NHIGH_SCORE2", INT_MAX}, {"NHIGH_SCORE3", -INT_MAX}},
                  INT_MAX}),
    [](const auto& info) { return std::string(info.param.name); });

struct ExtraButtonCase {
  int sound;
  bool slide;
};

class ExtraButton : public LevelSelect, public ::testing::WithParamInterface<ExtraButtonCase> {};

// The picture's time and the button's dimming are independent: the picture goes after half a
// second even under a held touch, while the button brightens only on release.
TEST_P(ExtraButton, ShowsTheComingPictureForHalfASecondAndStaysDimmedUntilLifted) {
  p.put("SOUND", GetParam().sound);
  open();
  const std::size_t m = p.rec.lines.size();
  p.down(kExtraButton.x, kExtraButton.y);
  EXPECT_EQ(p.rec.contains("sound Sounds/slide.wav"), GetParam().slide);
  EXPECT_EQ(p.byTag(Level1Scene::kExtraButtonTag)->opacity(), 77);
  const auto coming = p.spritesOf("coming.png");
  ASSERT_EQ(coming.size(), 1u);
  EXPECT_EQ(coming.front()->zOrder(), 2);
  EXPECT_EQ(coming.front()->position().x, 400);
  EXPECT_EQ(coming.front()->position().y, 240);

  // Half a second is 30 steps. Looking after 28 and again after 32 leaves a little room on either
  // side of the exact frame.
  p.step(28);
  EXPECT_EQ(p.spritesOf("coming.png").size(), 1u);
  p.step(4);
  EXPECT_TRUE(p.spritesOf("coming.png").empty());
  EXPECT_EQ(p.byTag(Level1Scene::kExtraButtonTag)->opacity(), 77);  // still held

  p.up(0, 0);  // wherever the touch ends
  EXPECT_EQ(p.byTag(Level1Scene::kExtraButtonTag)->opacity(), 255);
  for (const auto& line : p.linesSince(m)) EXPECT_FALSE(line.starts_with("scene ")) << line;
}

INSTANTIATE_TEST_SUITE_P(Sound, ExtraButton,
                         ::testing::Values(ExtraButtonCase{0, true}, ExtraButtonCase{1, false}));

// Each picture runs on its own timer, and a second touch neither replaces the first picture nor
// extends it. After 10 + 20 steps the first has had its 30 and is gone while the second has had
// about 20; 12 more take that one past 30 too.
TEST_F(LevelSelect, QuickTouchesStackComingPicturesThatLeaveOneByOne) {
  open();
  p.tap(kExtraButton.x, kExtraButton.y);
  p.step(10);
  p.tap(kExtraButton.x, kExtraButton.y);
  EXPECT_EQ(p.spritesOf("coming.png").size(), 2u);
  p.step(20);
  EXPECT_EQ(p.spritesOf("coming.png").size(), 1u);
  p.step(12);
  EXPECT_TRUE(p.spritesOf("coming.png").empty());
}

// Enter must be ignored. Backspace leads back to the menu and must not end the application's
// stage.
TEST_F(LevelSelect, BackKeyReturnsToTheMenuThroughAFade) {
  open();
  p.key(ro::Key::Enter);
  EXPECT_TRUE(sceneChanges().empty());
  p.key(ro::Key::Backspace);
  EXPECT_EQ(sceneChanges(), std::vector<std::string>{"scene MenuScene fade 1.0"});
  EXPECT_FALSE(p.stage().ended());
}

// The second round spoils TRY again before creating another screen, which shows that the reset
// belongs to every creation and not just to the first.
TEST_F(LevelSelect, EveryCreationResetsAttemptsMarkersAndHidesTheBanner) {
  for (int i = 0; i < 2; ++i) {
    p.put("TRY", 3);
    p.put("NEW2", 1);
    const std::size_t m = p.rec.lines.size();
    p.stage().replaceScene(createLevelSelectScene(p.engine()));
    const auto lines = p.linesSince(m);
    // Each marker is flushed right after it is set, and NEW2 is written although the store already
    // holds 1.
    const std::vector<std::string> markers = {
        "set HIGH_SCORE 0", "flush", "set HIGH_SCORE2 0", "flush", "set NEW2 1", "flush"};
    // The markers come first, before any key is read for the screen.
    ASSERT_GE(lines.size(), markers.size());
    // This form of std::equal reads as many lines as there are markers, so the size assertion
    // above has to hold first.
    EXPECT_TRUE(std::equal(markers.begin(), markers.end(), lines.begin()));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "bridge hideBanner"), lines.end());
    EXPECT_EQ(p.stored("TRY"), 0);
  }
  EXPECT_FALSE(p.rec.contains("bridge submitScore"));
}

}  // namespace
}  // namespace game
