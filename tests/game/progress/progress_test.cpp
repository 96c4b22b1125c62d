/*
 * Checks the names under which progress is stored and the way Progress reads and writes them. The
 * key tests compare the level table and the progress constants with literal names, while the
 * fixture runs Progress on a test platform's store and reads the recorded lines to see what was
 * written and when it was flushed.
 */
#include "progress/progress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "levels/level_table.h"
#include "progress/keys.h"
#include "test_platform.h"

namespace game {
namespace {

struct LevelKeys {
  int level;
  const char* clear;
  const char* best;
};

// Level 1's best score has no number in its key; every other key carries the level's.
constexpr LevelKeys kLevelKeys[] = {
    {1, "LV1CLEAR", "NHIGH_SCORE"},  {2, "LV2CLEAR", "NHIGH_SCORE2"},
    {3, "LV3CLEAR", "NHIGH_SCORE3"}, {4, "LV4CLEAR", "NHIGH_SCORE4"},
    {5, "LV5CLEAR", "NHIGH_SCORE5"}, {6, "LV6CLEAR", "NHIGH_SCORE6"},
    {7, "LV7CLEAR", "NHIGH_SCORE7"}, {8, "LV8CLEAR", "NHIGH_SCORE8"},
    {9, "LV9CLEAR", "NHIGH_SCORE9"}, {10, "LV10CLEAR", "NHIGH_SCORE10"},
};

TEST(ProgressKeys, LevelKeysCarryTheLevelNumber) {
  // Without this check, a level added to the game but not to the table above would go untested.
  ASSERT_EQ(std::size(kLevelKeys), static_cast<std::size_t>(kLevelCount));
  for (const auto& k : kLevelKeys) {
    EXPECT_EQ(levelRecord(k.level)->clearKey.name, k.clear) << "level " << k.level;
    EXPECT_EQ(levelRecord(k.level)->bestScoreKey.name, k.best) << "level " << k.level;
  }
}

// An absent key reads as zero, so a renamed key would make values already stored under the old
// name seem lost.
TEST(ProgressKeys, SettingAndMarkerKeysAreTheStoredNames) {
  const std::vector<std::pair<progress::Key, std::string>> keys = {
      {progress::kGameLevel, "GAMELEVEL"},
      {progress::kTopTotal, "L1TopTotal"},
      {progress::kSound, "SOUND"},
      {progress::kMusic, "MUSIC"},
      {progress::kTry, "TRY"},
      {progress::kNew, "NEW"},
      {progress::kNew2, "NEW2"},
      {progress::kHighScore, "HIGH_SCORE"},
      {progress::kHighScore2, "HIGH_SCORE2"},
  };
  for (const auto& [key, name] : keys) EXPECT_EQ(key.name, name);
}

class ProgressTest : public ::testing::Test {
 protected:
  ro::test::TestPlatform p;
  // Built from the store of p, so it must stay declared after p.
  Progress saved{p.store};
};

TEST_F(ProgressTest, AbsentKeysReadZero) {
  EXPECT_EQ(saved.read(progress::kTopTotal), 0);
  EXPECT_EQ(saved.read(levelRecord(7)->bestScoreKey), 0);
  // Reading a missing key must not write a default for it.
  EXPECT_TRUE(p.rec.lines.empty());
}

TEST_F(ProgressTest, EveryWriteIsFlushedAtOnce) {
  saved.write(progress::kTry, 3);
  saved.write(levelRecord(4)->clearKey, 1);
  EXPECT_EQ(p.rec.lines,
            (std::vector<std::string>{"set TRY 3", "flush", "set LV4CLEAR 1", "flush"}));
  EXPECT_EQ(saved.read(progress::kTry), 3);
}

TEST_F(ProgressTest, WriteAndReadBackGivesTheStoredValue) {
  EXPECT_EQ(saved.writeAndReadBack(progress::kTopTotal, 35), 35);
  EXPECT_EQ(saved.writeAndReadBack(progress::kTopTotal, -7), -7);
  EXPECT_EQ(p.rec.lines,
            (std::vector<std::string>{"set L1TopTotal 35", "flush", "set L1TopTotal -7", "flush"}));
}

}  // namespace
}  // namespace game
