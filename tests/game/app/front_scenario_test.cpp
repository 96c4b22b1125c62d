// A player's road through the front-end screens on the headless platform: the real store file,
// the real font measurer and the script runner, as bug reports replay it.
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

class FrontScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dataDir_ = std::filesystem::temp_directory_path() /
               ("ro-front-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dataDir_);
    std::filesystem::create_directories(dataDir_);
  }
  void TearDown() override { std::filesystem::remove_all(dataDir_); }

  // Launches the game on a fresh platform over the same data folder and plays the script.
  std::vector<std::string> play(std::string_view text) {
    const ro::headless::Script script = ro::headless::parseScript(text);
    EXPECT_FALSE(script.error.has_value()) << script.error->message;
    std::ostringstream out, err;
    {
      ro::headless::HeadlessPlatform platform(
          {.assets = ro::test::repoAssets(), .dataDir = dataDir_, .clock = 1000}, out);
      RoboOrchardApp app(platform.engine());
      app.initContextAttributes();
      EXPECT_TRUE(app.launchFinished());
      EXPECT_EQ(ro::headless::runScript(script, "front", platform, app, err), 0) << err.str();
    }
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  static bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // Lines whose words after the tick are `words`.
  static std::size_t count(const std::vector<std::string>& lines, const std::string& words) {
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const auto& l) {
      const auto space = l.find(' ');
      return space != std::string::npos && l.compare(space + 1, std::string::npos, words) == 0;
    }));
  }

 private:
  std::filesystem::path dataDir_;
};

TEST_F(FrontScenario, FreshInstallToLevelOneWithEffectsSwitchedOff) {
  const auto lines = play(R"(
wait 7.5
tap 40 449    # effects off
tap 390 130   # start, near its corner
wait 1.5
tap 148 288   # level 1, off its centre: the rendered text is the touch area
wait 3.5
store
)");
  EXPECT_TRUE(has(lines, "0 scene LoadingScene none 0.0"));
  EXPECT_TRUE(has(lines, "6 sound Sounds/coin9.wav"));
  EXPECT_TRUE(has(lines, "360 volume 1"));
  EXPECT_TRUE(has(lines, "360 scene MenuScene fade 1.0"));
  EXPECT_TRUE(has(lines, "360 bridge signIn"));
  EXPECT_TRUE(has(lines, "451 log x..40.000000"));
  EXPECT_TRUE(has(lines, "451 sound Sounds/slide.wav"));
  EXPECT_TRUE(has(lines, "451 set SOUND 1"));
  EXPECT_TRUE(has(lines, "452 scene Level1Scene fade 1.0"));
  EXPECT_TRUE(has(lines, "452 set L1TopTotal 0"));
  // Effects are off from the toggle on: neither start nor the level number is heard.
  EXPECT_FALSE(has(lines, "452 sound Sounds/sfx_menu_move4.wav"));
  EXPECT_TRUE(has(lines, "543 scene GameScene fade 3.0"));
  EXPECT_EQ(count(lines, "stored SOUND 1"), 1u);
  EXPECT_EQ(count(lines, "stored NEW 1"), 1u);
  EXPECT_EQ(count(lines, "sound Sounds/sfx_menu_move4.wav"), 1u);  // the silent warm-up only
}

TEST_F(FrontScenario, TheSettingSurvivesARestartAndBackClosesTheMenu) {
  play("wait 7\ntap 40 449\nwait 0.5\nkey back\n");
  const auto lines = play("wait 7\nkey escape\ntick 5\n");
  EXPECT_TRUE(has(lines, "421 quit"));
  // The second run's menu keeps effects off and does not run the first-run step again.
  EXPECT_TRUE(has(lines, "420 set SOUND 1"));
  EXPECT_EQ(count(lines, "set SOUND 0"), 0u);
  EXPECT_EQ(count(lines, "set NEW 1"), 0u);
}

}  // namespace
}  // namespace game
