// The whole check over the ten levels: every level clears with every apple, the table says so,
// and every script it writes, played again through the real level scene, clears with every apple.
#include "course_check/course_check.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "course_check/scene_replay.h"
#include "levels/course.h"
#include "levels/level_table.h"
#include "replay/replay_format.h"

namespace course_check {
namespace {

const std::filesystem::path kAssets = RO_TEST_ASSET_DIR;

// Reserves a path named after the running test and the process id, so tests running in parallel
// processes stay apart. The folder itself is not created here: the code under test has to do that.
class TempDir {
 public:
  TempDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = std::filesystem::temp_directory_path() /
            ("course-check-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left, which would otherwise upset
    // the count of files written.
    std::filesystem::remove_all(path_);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Counts only the entries that are Item::Apple; the tests expect a full score to be one more than
// this.
int applesOf(int level) {
  const auto course = game::levelRecord(level)->course;
  return static_cast<int>(std::count_if(course.begin(), course.end(), [](const auto& entry) {
    return entry.item == game::Item::Apple;
  }));
}

// A file that cannot be opened gives an empty string, not an error, so a missing script shows up
// only in the outcome of its replay.
std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(CourseCheck, EveryLevelClearsWithEveryAppleInTheRealScene) {
  TempDir out;
  CourseCheckOptions options;
  options.outDir = out.path();
  options.assets = kAssets;
  std::ostringstream table;
  // The rows and scripts examined below depend on a successful run, so a failure stops the test
  // here and prints what the check wrote.
  ASSERT_EQ(runCourseCheck(options, table), 0) << table.str();

  for (int level = 1; level <= 10; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    // For level 4, with two apples, the row must begin "| 4 | 2 | 3 |"; the tick and touch counts
    // may be any digits, so a different route through the course does not break the test.
    const int apples = applesOf(level);
    // | level | apples | score | ticks | touches |
    const std::regex row("\\| " + std::to_string(level) + " \\| " + std::to_string(apples) +
                         " \\| " + std::to_string(apples + 1) + " \\| [0-9]+ \\| [0-9]+ \\|\n");
    EXPECT_TRUE(std::regex_search(table.str(), row)) << table.str();

    const std::string script = readFile(out.path() / ("level" + std::to_string(level) + ".script"));
    const SceneOutcome outcome = replayInScene(script, level, kAssets, 1234);
    EXPECT_EQ(outcome.problem, "");
    EXPECT_TRUE(outcome.cleared);
    EXPECT_EQ(outcome.score, apples + 1);
    EXPECT_EQ(outcome.bestScore, apples + 1);
  }
  // A result of 0 is not enough: no line of the output may say that something cannot be done.
  EXPECT_EQ(table.str().find("cannot"), std::string::npos) << table.str();
}

TEST(CourseCheck, OneLevelWritesOnlyItsScriptAndTheReplayOfItsProof) {
  TempDir out;
  CourseCheckOptions options;
  // Neither of these two folders exists yet, so the check must create the whole path.
  options.outDir = out.path() / "nested" / "folder";
  options.level = 4;
  options.assets = kAssets;
  std::ostringstream table;
  ASSERT_EQ(runCourseCheck(options, table), 0) << table.str();
  EXPECT_NE(table.str().find("| 4 | 2 | 3 |"), std::string::npos) << table.str();
  // Exactly two entries, together with the two names looked for below, shows that no other level
  // left a file here.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(options.outDir),
                          std::filesystem::directory_iterator{}),
            2);
  EXPECT_TRUE(std::filesystem::exists(options.outDir / "level4.script"));
  std::ifstream file(options.outDir / "level4.replay", std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  const game::ReplayRead read = game::parseReplay(text);
  // Stops here when parsing fails, since the lines below dereference `replay`; the message gives
  // the line and the problem found.
  ASSERT_TRUE(read.replay) << read.line << ": " << read.problem;
  EXPECT_EQ(read.replay->level, 4);
  EXPECT_TRUE(read.replay->cleared);
  // Two apples and the one further point, as in the table row above.
  EXPECT_EQ(read.replay->score, 3);
  EXPECT_EQ(read.replay->seed, 1000);
}

TEST(CourseCheck, RefusesToRunWithoutWhatItNeeds) {
  TempDir out;
  struct Bad {
    std::optional<int> level;
    std::filesystem::path assets;
    std::string says;
  };
  // Level numbers just below and just above the range, then a valid level with a missing assets
  // folder, so that the last case gets past the level check and fails on the image.
  const Bad cases[] = {
      {0, kAssets, "check-courses: there is no level 0 (levels are 1 to 10)\n"},
      {11, kAssets, "check-courses: there is no level 11 (levels are 1 to 10)\n"},
      {1, out.path() / "no-assets",
       "check-courses: cannot read the image image/apple.png in " +
           (out.path() / "no-assets").string() + "\n"},
  };
  for (const Bad& bad : cases) {
    CourseCheckOptions options;
    options.outDir = out.path() / "scripts";
    options.level = bad.level;
    options.assets = bad.assets;
    // A fresh stream for each case lets the whole output be compared: the message must stand
    // alone, with no part of a table before or after it.
    std::ostringstream said;
    EXPECT_EQ(runCourseCheck(options, said), 2);
    EXPECT_EQ(said.str(), bad.says);
  }
}

}  // namespace
}  // namespace course_check
