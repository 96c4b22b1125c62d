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
#include "virtual_display.h"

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

// Under `ulimit -f` the first save past the limit used to end the game by SIGXFSZ.
TEST_F(DataFolderTest, AFileSizeLimitFailsTheSaveWithItsLinesInsteadOfEndingTheGame) {
  if (!fs::exists("/usr/bin/prlimit")) GTEST_SKIP() << "no prlimit";
  std::string saved;
  for (int key = 0; key < 200; ++key) saved += "KEPT_" + std::to_string(1000 + key) + "=1\n";
  overwrite(data() / "progress.txt", saved);  // 2400 bytes: any save of it passes the limit
  std::vector<std::string> args = {"/usr/bin/prlimit", "--fsize=1500", "--"};
  const std::vector<std::string> game = window();
  args.insert(args.end(), game.begin(), game.end());
  std::vector<std::string> env = kWindowEnv;
  env.push_back("RO_MAX_FRAMES=30");
  const RunResult r = runProgram(args, scratch.path(), env);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = linesOf(r.err);
  ASSERT_EQ(lines.size(), 2u) << r.err;
  EXPECT_EQ(lines[0], "robo-orchard: progress could not be saved in " + data().string() +
                          ": File too large (while writing the temporary file); play goes on, "
                          "progress is kept in memory and the save is tried again");
  EXPECT_NE(lines[1].find("these changes are lost: GAMELEVEL=1, TRY=1"), std::string::npos)
      << lines[1];
  EXPECT_EQ(progress(), saved);
  EXPECT_FALSE(fs::exists(data() / "progress.txt.bad-1"));
  for (const auto& entry : fs::directory_iterator(data())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("progress.txt.tmp-")) << entry.path();
  }
}

// The second game's box, on a real X display, waits for the player; SIGTERM (a session ending,
// a launcher giving up) used to leave it waiting, since the box's own loop never heard it.
TEST_F(DataFolderTest, TheInUseBoxEndsOnSigterm) {
  if (!ro::test::haveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
  ro::test::VirtualDisplay display;
  ASSERT_TRUE(display.ok());
  DataFolderLock held(data());
  ASSERT_TRUE(held.held());
  RunningBinary second(window(), scratch.path(),
                       {"DISPLAY=" + display.name(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                        "ASAN_OPTIONS=detect_leaks=0"});
  // The line is on stderr before the box opens; the box then waits.
  std::this_thread::sleep_for(1500ms);
  // Still waiting when the limit is reached, it is killed: ending before shows it heard.
  const auto limit = 10s;
  const auto asked = std::chrono::steady_clock::now();
  const RunResult r = second.stop(SIGTERM, limit);
  EXPECT_LT(std::chrono::steady_clock::now() - asked, limit) << "the box did not hear SIGTERM";
  EXPECT_NE(r.err.find("is in use by another Robo Orchard"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(data() / "progress.txt"));
}

// The X server goes away under the window: Xlib's own handler used to end the game from inside
// the X library with its own two lines (and a save in flight lost; the SDL backend's tests hold
// one there). The game ends with one line of its own, its progress on disk.
TEST_F(DataFolderTest, LosingTheDisplayEndsTheGameWithOneLineAndItsProgressOnDisk) {
  if (!ro::test::haveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
  ro::test::VirtualDisplay display;
  ASSERT_TRUE(display.ok());
  RunningBinary game(window(), scratch.path(),
                     {"DISPLAY=" + display.name(), "SDL_VIDEODRIVER=x11", "RO_MAX_FRAMES=1800",
                      "ASAN_OPTIONS=detect_leaks=0"});
  ASSERT_TRUE(eventually([&] { return progress().find("TRY=1\n") != std::string::npos; }))
      << progress();
  display.kill();
  const RunResult r = game.stop(0);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err,
            "robo-orchard: the display went away (the X server closed the connection); the game "
            "ends\n");
  EXPECT_EQ(progress(), "GAMELEVEL=1\nTRY=1\n");
  for (const auto& entry : fs::directory_iterator(data())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("progress.txt.tmp-")) << entry.path();
  }
}

// A file in the data folder, as other editors or an attacker may leave it. `said` holds a part
// of each line the game must write on stderr, in order ("{data}" is the data folder).
struct HostileFile {
  const char* name;
  std::function<void(const fs::path& data)> make;
  std::vector<std::string> said;
  std::function<void(const fs::path& data)> check;  // what is on disk once the game has ended
  bool unprivileged = false;  // run as "nobody", for whom file modes bind (root reads mode 000)
  friend void PrintTo(const HostileFile& c, std::ostream* os) { *os << c.name; }
};

class HostileFileTest : public DataFolderTest, public ::testing::WithParamInterface<HostileFile> {};

// The window plays level 1 for 30 frames, which saves GAMELEVEL and TRY; a start that waits on
// a file is stopped after a minute (it used to wait for ever on a named pipe).
TEST_P(HostileFileTest, NothingHangsAndEverySavedValueIsOnDisk) {
  const HostileFile& c = GetParam();
  std::vector<std::string> args = {"/usr/bin/timeout", "-s", "KILL", "60"};
  if (c.unprivileged) {
    if (::geteuid() == 0) {
      if (!fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "root without setpriv";
      args.insert(args.end(), {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup",
                               "--clear-groups", "--"});
      fs::permissions(scratch.path(), fs::perms::owner_all | fs::perms::group_exec |
                                          fs::perms::others_exec | fs::perms::group_read |
                                          fs::perms::others_read);
      ASSERT_EQ(::chown(data().c_str(), 65534, 65534), 0);
    }
  }
  c.make(data());
  const std::vector<std::string> game = window();
  args.insert(args.end(), game.begin(), game.end());
  std::vector<std::string> env = kWindowEnv;
  env.push_back("RO_MAX_FRAMES=30");
  const RunResult r = runProgram(args, scratch.path(), env);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = linesOf(r.err);
  ASSERT_EQ(lines.size(), c.said.size()) << r.err;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string part = c.said[i];
    for (auto at = part.find("{data}"); at != std::string::npos; at = part.find("{data}")) {
      part.replace(at, 6, data().string());
    }
    EXPECT_TRUE(lines[i].starts_with("robo-orchard: ")) << lines[i];
    EXPECT_NE(lines[i].find(part), std::string::npos) << lines[i] << "\nshould say: " << part;
  }
  c.check(data());
}

void expectProgress(const fs::path& data, const std::string& text) {
  EXPECT_EQ(readFile(data / "progress.txt"), text);
}

void expectType(const fs::path& file, fs::file_type type) {
  EXPECT_EQ(fs::symlink_status(file).type(), type) << file;
}

std::string pastTheLimit(std::string start, std::size_t limit) {
  start.append(limit + 1 - start.size(), '#');
  return start;
}

const std::string kFourScores =
    "orchard\t20\t2024-01-01 10:00\norchard\t10\t2024-01-01 09:00\n"
    "weekly\t3\t2024-02-01 10:00\nweekly\t2\t2024-02-01 09:00\n";

void unreadable(const fs::path& file, const std::string& text) {
  overwrite(file, text);
  fs::permissions(file, fs::perms::none);
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileFileTest,
    ::testing::Values(
        // Every line of it used to be rejected, and the player started from nothing.
        HostileFile{"progress_with_crlf_line_ends",
                    [](const fs::path& d) {
                      overwrite(d / "progress.txt", "LV1CLEAR=1\r\nNHIGH_SCORE=4\r\n");
                    },
                    {},
                    [](const fs::path& d) {
                      expectProgress(d, "GAMELEVEL=1\nLV1CLEAR=1\nNHIGH_SCORE=4\nTRY=1\n");
                    }},
        HostileFile{"progress_with_a_byte_order_mark",
                    [](const fs::path& d) {
                      overwrite(d / "progress.txt", "\xef\xbb\xbfLV2CLEAR=1\nSOUND=1\n");
                    },
                    {},
                    [](const fs::path& d) {
                      expectProgress(d, "GAMELEVEL=1\nLV2CLEAR=1\nSOUND=1\nTRY=1\n");
                    }},
        // Then it was left as it was, and nothing was saved, session after session.
        HostileFile{"progress_that_is_a_named_pipe",
                    [](const fs::path& d) { ::mkfifo((d / "progress.txt").c_str(), 0644); },
                    {"progress file {data}/progress.txt is a named pipe (FIFO), not a file; kept 0 "
                     "values; the original is kept as {data}/progress.txt.bad-1"},
                    [](const fs::path& d) {
                      expectType(d / "progress.txt.bad-1", fs::file_type::fifo);
                      expectProgress(d, "GAMELEVEL=1\nTRY=1\n");
                    }},
        // It used to be announced as "will be replaced at the next save", then every save
        // failed with "Is a directory"; then it was left as it was, and nothing was saved.
        HostileFile{"progress_that_is_a_folder",
                    [](const fs::path& d) { fs::create_directory(d / "progress.txt"); },
                    {"progress file {data}/progress.txt is a folder, not a file; kept 0 values; "
                     "the original is kept as {data}/progress.txt.bad-1"},
                    [](const fs::path& d) {
                      expectType(d / "progress.txt.bad-1", fs::file_type::directory);
                      expectProgress(d, "GAMELEVEL=1\nTRY=1\n");
                    }},
        // 200 MB of junk lines used to grow to 5.4 GB and end in bad_alloc.
        HostileFile{
            "progress_just_past_its_size_limit",
            [](const fs::path& d) {
              overwrite(d / "progress.txt", pastTheLimit("LV1CLEAR=1\n", kProgressFileMaxBytes));
            },
            {"bytes, more than the " + std::to_string(kProgressFileMaxBytes) +
             " it may hold; kept 0 values; the original is kept as {data}/progress.txt.bad-1"},
            [](const fs::path& d) {
              expectProgress(d, "GAMELEVEL=1\nTRY=1\n");
              EXPECT_EQ(fs::file_size(d / "progress.txt.bad-1"), kProgressFileMaxBytes + 1);
            }},
        HostileFile{"leaderboard_that_is_a_named_pipe",
                    [](const fs::path& d) { ::mkfifo((d / "leaderboard.txt").c_str(), 0644); },
                    {"leaderboard file {data}/leaderboard.txt is a named pipe (FIFO), not a file; "
                     "kept 0 scores; the original is kept as {data}/leaderboard.txt.bad-1"},
                    [](const fs::path& d) {
                      expectType(d / "leaderboard.txt.bad-1", fs::file_type::fifo);
                      expectProgress(d, "GAMELEVEL=1\nTRY=1\n");
                    }},
        // A million boards used to keep the window from opening for over six minutes.
        HostileFile{"leaderboard_just_past_its_size_limit",
                    [](const fs::path& d) {
                      overwrite(d / "leaderboard.txt",
                                pastTheLimit(kFourScores, bridge::kLeaderboardFileMaxBytes));
                    },
                    {"kept 0 scores; the original is kept as {data}/leaderboard.txt.bad-1"},
                    [](const fs::path& d) {
                      EXPECT_EQ(fs::file_size(d / "leaderboard.txt.bad-1"),
                                bridge::kLeaderboardFileMaxBytes + 1);
                    }},
        // It used to be read as empty, and the next submission replaced its scores.
        HostileFile{"leaderboard_that_cannot_be_read",
                    [](const fs::path& d) { unreadable(d / "leaderboard.txt", kFourScores); },
                    {"leaderboard file {data}/leaderboard.txt could not be read (Permission "
                     "denied); kept 0 scores; the original is kept as "
                     "{data}/leaderboard.txt.bad-1"},
                    [](const fs::path& d) {
                      fs::permissions(d / "leaderboard.txt.bad-1", fs::perms::owner_read);
                      EXPECT_EQ(readFile(d / "leaderboard.txt.bad-1"), kFourScores);
                      expectProgress(d, "GAMELEVEL=1\nTRY=1\n");
                    },
                    true},
        HostileFile{"progress_that_cannot_be_read",
                    [](const fs::path& d) { unreadable(d / "progress.txt", "LV1CLEAR=1\n"); },
                    {"progress file {data}/progress.txt could not be read (Permission denied); "
                     "kept 0 values; the original is kept as {data}/progress.txt.bad-1"},
                    [](const fs::path& d) {
                      fs::permissions(d / "progress.txt.bad-1", fs::perms::owner_read);
                      EXPECT_EQ(readFile(d / "progress.txt.bad-1"), "LV1CLEAR=1\n");
                      expectProgress(d, "GAMELEVEL=1\nTRY=1\n");
                    },
                    true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ro::headless::test
