// Whole runs of level 1 through the headless script runner, as a tester would script them with
// --level 1 and a fixed clock: the trace must tell the same story, tick for tick, every time.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/robo_orchard_app.h"
#include "ro/headless/headless_platform.h"
#include "ro/headless/script_runner.h"

namespace game::test {
namespace {

class DataDir {
 public:
  DataDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ro-level-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~DataDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  DataDir(const DataDir&) = delete;
  DataDir& operator=(const DataDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Runs `script` on a fresh data folder and returns the trace, one line an entry.
std::vector<std::string> play(int level, const std::string& script) {
  DataDir data;
  std::ostringstream out;
  ro::headless::HeadlessPlatform platform(
      {.assets = RO_ASSET_DIR, .dataDir = data.path(), .clock = 1000}, out);
  RoboOrchardApp app(platform.engine(), level);
  app.launchFinished();
  std::ostringstream err;
  const auto parsed = ro::headless::parseScript(script);
  EXPECT_FALSE(parsed.error);
  EXPECT_EQ(ro::headless::runScript(parsed, "level.script", platform, app, err), 0) << err.str();
  std::vector<std::string> lines;
  std::istringstream in(out.str());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Presses the prompt and holds to the top, lets go in tick 287, and taps in tick 336 as the
// robot falls through the gold apple; then takes the clear panel's next button.
constexpr const char* kClearRun = R"(
down 400 240
tick 286
up 400 240
tick 49
tap 400 240
tick 120
tap 470 92
tick 1
)";

TEST(LevelScenario, ClearingLevelOneTellsTheWholeStory) {
  const auto trace = play(1, kClearRun);
  for (const char* line : {
           "0 set GAMELEVEL 1",
           "1 log touchPoint.x..400.000000",
           "1 sound Sounds/swish-5.wav",
           "336 sound Sounds/swish-5.wav",
           "336 sound Sounds/sfx_exp_various3.wav",
           "348 sound Sounds/coin9.wav",
           "396 sound Sounds/applause.wav",
           "396 bridge showBanner",
           "396 set LV1CLEAR 1",
           "396 set TRY 0",
           "456 set NHIGH_SCORE 1",
           "456 sound Sounds/item.wav",
           "457 scene GameScene2 fade 1.0",
           "457 sound Sounds/sfx_menu_move4.wav",
           "457 set GAMELEVEL 2",
           "457 bridge hideBanner",
       }) {
    EXPECT_TRUE(has(trace, line)) << line;
  }
  EXPECT_FALSE(has(trace, "350 sound Sounds/falling.wav"));
}

TEST(LevelScenario, LettingTheGoldAppleReachTheRobotLosesAndRetries) {
  // Lost in tick 350; the panel is built in the timers of tick 410, after that tick's input, so
  // the retry tap goes in tick 411.
  const auto trace = play(1, R"(
tap 400 240
wait 5.8
tick 61
tap 470 92
tick 1
)");
  for (const char* line : {
           "350 sound Sounds/falling.wav",
           "350 bridge showBanner",
           "410 set NHIGH_SCORE 0",
           "411 scene startScene crossfade 1.0",
           "411 sound Sounds/sfx_menu_move4.wav",
           "411 bridge hideBanner",
       }) {
    EXPECT_TRUE(has(trace, line)) << line;
  }
  EXPECT_FALSE(has(trace, "396 sound Sounds/applause.wav"));
}

TEST(LevelScenario, TheSameScriptGivesTheSameTrace) {
  EXPECT_EQ(play(1, kClearRun), play(1, kClearRun));
  const std::string lookAround = "tap 400 240\nwait 2\nkey back\ntick 1\ndump\n";
  EXPECT_EQ(play(7, lookAround), play(7, lookAround));
}

}  // namespace
}  // namespace game::test
