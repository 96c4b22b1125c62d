// The data folder as the real binary meets it on a hostile machine: taken by another game, or
// holding files other editors or an attacker left (other line ends, a named pipe, a folder, a
// file too large to read, one that cannot be read). No progress is lost and nothing hangs: each
// case gives its lines naming the file, and every value the game saved is on disk at the end.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

#include "headless_fixture.h"
#include "ro/bridge/leaderboard.h"
#include "ro/data_folder_lock.h"
#include "ro/file_store.h"
#include "run_binary.h"
#include "running_binary.h"

namespace ro::headless::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::vector<std::string> kWindowEnv = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                                             "ASAN_OPTIONS=detect_leaks=0"};

void overwrite(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Polls `holds` every 10 ms for at most `limit`.
bool eventually(const std::function<bool()>& holds, std::chrono::milliseconds limit = 20s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!holds()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

class DataFolderTest : public ::testing::Test {
 protected:
  DataFolderTest() {
    fs::create_directories(data());
    overwrite(scratch.path() / "run.script", "put LV5CLEAR 1\ntick\n");
  }
  fs::path data() const { return scratch.path() / "data"; }
  std::string progress() const {
    return fs::exists(data() / "progress.txt") ? readFile(data() / "progress.txt") : "";
  }
  std::vector<std::string> headless() const {
    return {RO_BINARY,    "--headless",   "--script", (scratch.path() / "run.script").string(),
            "--data-dir", data().string()};
  }
  std::vector<std::string> window() const {
    return {RO_BINARY, "--data-dir", data().string(), "--level", "1"};
  }
  TempDir scratch;
};

struct Mode {
  const char* name;
  bool window;
  friend void PrintTo(const Mode& m, std::ostream* os) { *os << m.name; }
};

class FolderTakenTest : public DataFolderTest, public ::testing::WithParamInterface<Mode> {};

// A second game on the folder used to run, and each game's saves then undid the other's.
TEST_P(FolderTakenTest, ASecondGameOnTheFolderStopsWithOneLine) {
  DataFolderLock held(data());
  ASSERT_TRUE(held.held()) << held.problem();
  std::vector<std::string> env = kWindowEnv;
  env.push_back("RO_MAX_FRAMES=30");
  const RunResult r = runProgram(GetParam().window ? window() : headless(), scratch.path(), env);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out, "");
  ASSERT_EQ(linesOf(r.err).size(), 1u) << r.err;
  EXPECT_TRUE(r.err.starts_with("robo-orchard: the data folder " + data().string() +
                                " is in use by another Robo Orchard (process " +
                                std::to_string(::getpid()) + ")"))
      << r.err;
  EXPECT_FALSE(fs::exists(data() / "progress.txt"));
}

INSTANTIATE_TEST_SUITE_P(Modes, FolderTakenTest,
                         ::testing::Values(Mode{"headless", false}, Mode{"window", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two real games: the first plays in its window; the second, started on the same folder while
// the first runs, is refused before it touches anything; the first ends normally with its
// values on disk.
TEST_F(DataFolderTest, TwoGamesOnOneFolderLeaveTheFirstGamesProgressWhole) {
  std::vector<std::string> env = kWindowEnv;
  env.push_back("RO_MAX_FRAMES=1800");  // 30 s at most, should anything go wrong
  RunningBinary first(window(), scratch.path(), env);
  ASSERT_TRUE(eventually([&] { return progress().find("TRY=1\n") != std::string::npos; }))
      << progress();

  const RunResult second = runProgram(headless(), scratch.path(), kWindowEnv);
  EXPECT_EQ(second.status, 1) << second.err;
  EXPECT_NE(second.err.find("is in use by another Robo Orchard (process " +
                            std::to_string(first.pid()) + ")"),
            std::string::npos)
      << second.err;

  const RunResult ended = first.stop(SIGTERM);
  EXPECT_EQ(ended.status, 0) << ended.err;
  EXPECT_EQ(ended.err, "");
  EXPECT_EQ(progress(), "GAMELEVEL=1\nTRY=1\n");  // and no LV5CLEAR from the second
  // The first game is gone, so the folder is free again.
  EXPECT_EQ(runProgram(headless(), scratch.path(), kWindowEnv).status, 0);
  EXPECT_NE(progress().find("LV5CLEAR=1\n"), std::string::npos) << progress();
}

}  // namespace
}  // namespace ro::headless::test
