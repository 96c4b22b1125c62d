// The keyboard and the gamepad reach the game as touches: a road through every screen played
// with keys only leaves the same trace, line for line, as the same presses made as touches at
// the buttons' centres in the same ticks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/robo_orchard_app.h"
#include "ro/headless/headless_platform.h"
#include "ro/headless/script_runner.h"
#include "test_platform.h"

namespace game {
namespace {

// One player's keys: {T} the touch, {P} the press of the focused button, {R} and {L} the focus
// right and left, {U} held to rise, {B} back.
struct Controls {
  const char* name;
  const char* touch;
  const char* press;
  const char* right;
  const char* left;
  const char* rise;
  const char* back;
};
constexpr Controls kKeyboard{"keyboard", "space", "enter", "right", "left", "up", "escape"};
constexpr Controls kGamepad{"gamepad",  "pad-a", "pad-start", "pad-right",
                            "pad-left", "pad-a", "pad-b"};

// A stretch of play as keys, and as the touches a mouse player would make for it.
struct Step {
  std::string keys;
  std::string touches;
};

std::string withControls(std::string text, const Controls& c) {
  const std::pair<const char*, const char*> tokens[] = {{"{T}", c.touch}, {"{P}", c.press},
                                                        {"{R}", c.right}, {"{L}", c.left},
                                                        {"{U}", c.rise},  {"{B}", c.back}};
  for (const auto& [token, key] : tokens) {
    for (auto at = text.find(token); at != std::string::npos; at = text.find(token, at)) {
      text.replace(at, 3, key);
    }
  }
  return text;
}

// From a fresh install: the menu's start button, the level select's "coming soon" button and
// level 1, the start prompt, a run that climbs and falls and is lost, the game-over panel's menu
// button, and back twice to leave the game.
const std::vector<Step> kFrontToPanelAndBack = {
    {"wait 7.5", "wait 7.5"},
    {"press {T}\ntick\nrelease {T}", "down 350 115\ntick\nup 350 115"},  // the default: start
    {"wait 1.5", "wait 1.5"},
    {"press {R}\npress {P}\ntick\nrelease {P}", "down 750 52\ntick\nup 750 52"},  // coming soon
    // Level 1's apple, pressed at its centre, above the number's.
    {"tick\npress {L}\npress {P}\ntick\nrelease {P}", "tick\ndown 140 290\ntick\nup 140 290"},
    {"wait 3.5", "wait 3.5"},
    {"press {T}\ntick\nrelease {T}", "down 400 240\ntick\nup 400 240"},  // the prompt
    {"tick 30\npress {U}\ntick 40\nrelease {U}", "tick 30\ndown 400 240\ntick 40\nup 400 240"},
    {"wait 8", "wait 8"},
    {"press {L}\npress {P}\ntick\nrelease {P}", "down 323 92\ntick\nup 323 92"},  // panel: menu
    {"wait 1.5\nkey {B}\nwait 1.5\nkey {B}\ntick",
     "wait 1.5\nkey escape\nwait 1.5\nkey back\ntick"},
};

// Level 1 opened by a tester and cleared on the course checker's schedule, then the clear
// panel's default, the next level, and back.
const std::vector<Step> kClearToTheNextLevel = {
    {"press {T}\ntick 281\nrelease {T}", "down 400 240\ntick 281\nup 400 240"},
    {"tick 48\npress {T}\ntick\nrelease {T}", "tick 48\ndown 400 240\ntick\nup 400 240"},
    {"wait 3", "wait 3"},
    {"press {P}\ntick\nrelease {P}", "down 470 92\ntick\nup 470 92"},  // the default: next
    {"wait 1.5\nkey {B}\ntick", "wait 1.5\nkey escape\ntick"},
};

class KeysAsTouches : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dataDir_ = std::filesystem::temp_directory_path() /
               ("ro-keys-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
  }
  void TearDown() override { std::filesystem::remove_all(dataDir_); }

  // The trace of the script on a fresh install.
  std::vector<std::string> play(const std::string& text, int level = 0) {
    std::filesystem::remove_all(dataDir_);
    std::filesystem::create_directories(dataDir_);
    const ro::headless::Script script = ro::headless::parseScript(text);
    EXPECT_FALSE(script.error.has_value()) << script.error->message;
    std::ostringstream out, err;
    {
      ro::headless::HeadlessPlatform platform(
          {.assets = ro::test::repoAssets(), .dataDir = dataDir_, .clock = 1000}, out);
      RoboOrchardApp app(platform.engine(), level);
      app.initContextAttributes();
      EXPECT_TRUE(app.launchFinished());
      EXPECT_EQ(ro::headless::runScript(script, "keys", platform, app, err), 0) << err.str();
    }
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  static std::string join(const std::vector<Step>& road, std::string Step::*part) {
    std::string text;
    for (const Step& step : road) text += step.*part + "\n";
    return text;
  }

  static bool has(const std::vector<std::string>& lines, const std::string& words) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
      const auto space = l.find(' ');
      return space != std::string::npos && l.compare(space + 1, std::string::npos, words) == 0;
    });
  }

 private:
  std::filesystem::path dataDir_;
};

TEST_F(KeysAsTouches, EveryScreenPlayedWithKeysOnlyTracesAsTheSameTouches) {
  const auto touches = play(join(kFrontToPanelAndBack, &Step::touches));
  for (const char* words :
       {"scene Level1Scene fade 1.0", "sound Sounds/slide.wav", "scene GameScene fade 3.0",
        "log touchPoint.x..400.000000", "set NHIGH_SCORE 0", "scene Level1Scene crossfade 1.0",
        "scene MenuScene fade 1.0", "quit"}) {
    EXPECT_TRUE(has(touches, words)) << "the road no longer passes: " << words;
  }
  for (const Controls& c : {kKeyboard, kGamepad}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(play(withControls(join(kFrontToPanelAndBack, &Step::keys), c)), touches);
  }
}

TEST_F(KeysAsTouches, AClearAndTheNextLevelPlayedWithKeysTraceAsTheSameTouches) {
  const auto touches = play(join(kClearToTheNextLevel, &Step::touches), 1);
  for (const char* words : {"set LV1CLEAR 1", "scene GameScene2 fade 1.0"}) {
    EXPECT_TRUE(has(touches, words)) << "the road no longer passes: " << words;
  }
  for (const Controls& c : {kKeyboard, kGamepad}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(play(withControls(join(kClearToTheNextLevel, &Step::keys), c), 1), touches);
  }
}

}  // namespace
}  // namespace game
