// --replay through the real binary: a run recorded by a headless script replays headless to the
// same trace and exits 0; a damaged, foreign or altered replay is one line and exit status 2; the
// options a replay brings itself are refused beside it; and the player's data folder is never
// touched.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "headless_fixture.h"
#include "run_binary.h"

namespace ro::headless::test {
namespace {

namespace fs = std::filesystem;

// Keeps the trace lines stamped at or before tick `last`. std::stoll reads the digits a line
// starts with and stops at the first other character, so "12 log x" counts as tick 12; a line that
// starts with no number would throw and fail the test.
std::vector<std::string> upToTick(const std::vector<std::string>& lines, long long last) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    if (std::stoll(line) <= last) out.push_back(line);
  }
  return out;
}

// The search text begins with the line end, so only a line that starts with "ticks " matches; 7 is
// the length of that text. A replay without such a line gives -1, and upToTick then keeps no line
// stamped 0 or later.
long long ticksOf(const std::string& replay) {
  const auto at = replay.find("\nticks ");
  return at == std::string::npos ? -1 : std::stoll(replay.substr(at + 7));
}

// The rules line of a replay this game made: the rules it plays by.
std::string rulesLineOf(const std::string& replay) {
  const auto at = replay.find("\nrules ");
  // The result keeps its line end, so it can be swapped out as a whole line. With `at` 0 in
  // "\nrules 5\n" the next line end is at 8, and 8 characters from index 1 are "rules 5\n".
  return at == std::string::npos ? "" : replay.substr(at + 1, replay.find('\n', at + 1) - at);
}

// Replaces the first match only. When `from` is not there the test fails with that text named, and
// the text comes back unchanged, so a case cannot pass on a replay that was never altered.
std::string swapped(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

class ReplayCliTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return (scratch.path() / name).string(); }
  void write(const std::string& name, const std::string& bytes) {
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before a binary is started on it.
    std::ofstream(scratch.path() / name, std::ios::binary) << bytes;
  }
  // Plays `script` headless on level `level` in the folder `data`; its trace and its last run.
  std::pair<std::vector<std::string>, std::string> record(const std::string& script, int level,
                                                          const std::string& data) {
    write("run.script", script);
    const RunResult r =
        runBinary({"--headless", "--script", path("run.script"), "--level", std::to_string(level),
                   "--clock", "1000", "--data-dir", path(data)},
                  scratch.path());
    // EXPECT, since ASSERT needs a function that returns void. After a failed run the replay is
    // still read, so more failures may follow this one.
    EXPECT_EQ(r.status, 0) << r.err;
    return {splitLines(r.out), readFile(scratch.path() / data / "replays" /
                                        ("level" + std::to_string(level) + "-last.replay"))};
  }
  // The checker's proven schedule for level 1, as a script.
  std::string checkerScript() {
    const RunResult r =
        runBinary({"--check-courses", "--level", "1", "--out", path("checked")}, scratch.path());
    EXPECT_EQ(r.status, 0) << r.out;
    return readFile(scratch.path() / "checked/level1.script");
  }
  TempDir scratch;
};

TEST_F(ReplayCliTest, AScriptedRunReplaysHeadlessToTheSameTraceAndTouchesNoDataFolder) {
  const struct {
    int level;
    std::string script;
    const char* outcome;
  } runs[] = {
      {1, checkerScript(), "\noutcome cleared 1\n"},
      {3,
       "tap 400 240\ntick 150\ntap 400 240\ntick 40\ndown 400 240\ntick 25\nup 400 240\n"
       "wait 14\n",
       "\noutcome lost "},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE("level " + std::to_string(run.level));
    // Each level records into a data folder of its own, so neither run starts from what the other
    // stored.
    const std::string data = "data" + std::to_string(run.level);
    const auto [played, replay] = record(run.script, run.level, data);
    // Shows that the recording reached the end meant for it: the whole outcome line for level 1,
    // but for level 3 only that it was lost, with the score left open.
    EXPECT_NE(replay.find(run.outcome), std::string::npos) << replay;
    write("run.replay", replay);
    // The folder is never made here. HOME points to it and XDG_DATA_HOME is taken out of the
    // environment, so a data folder found through HOME would appear below it and fail the last
    // check.
    const fs::path home = scratch.path() / "home";
    const RunResult r = runBinary({"--replay", path("run.replay"), "--headless"}, scratch.path(),
                                  {"HOME=" + home.string(), "XDG_DATA_HOME"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The recorded run may print lines after the replay's last tick, so its trace is cut there
    // before the two are compared line by line.
    EXPECT_EQ(splitLines(r.out), upToTick(played, ticksOf(replay)));
    EXPECT_FALSE(fs::exists(home)) << "a replay opens no data folder";
  }
}

struct BadReplay {
  // Also becomes the test's name through the suite's name function, so it must be unique and made
  // of letters, digits and underscores.
  const char* name;
  // The replay file's bytes, made from a good replay's.
  std::function<std::string(const std::string& good)> bytes;
  // What follows "robo-orchard: FILE"; {T} is the good replay's last tick, {R} its rules version.
  const char* said;
  // False when the fault shows only by playing the replay. Such a case runs headless only, and its
  // stdout is not required to be empty.
  bool beforeAnyTick = true;
};

class BadReplayTest : public ReplayCliTest, public ::testing::WithParamInterface<BadReplay> {};

TEST_P(BadReplayTest, IsOneLineAndExitStatusTwo) {
  const BadReplay& c = GetParam();
  // Recorded once per process, by the first case that runs, and shared by the later ones. It holds
  // the replay's bytes and not a path, so it outlives the fixture whose folder it was recorded in.
  static const std::string good = [this] {
    return record("tap 400 240\ntick 200\ntap 400 240\nwait 12\n", 2, "data").second;
  }();
  write("bad.replay", c.bytes(good));
  const std::vector<std::vector<std::string>> modes =
      c.beforeAnyTick ? std::vector<std::vector<std::string>>{{"--headless"}, {}}
                      : std::vector<std::vector<std::string>>{{"--headless"}};
  for (const auto& mode : modes) {
    SCOPED_TRACE(mode.empty() ? "window" : "headless");
    std::vector<std::string> args = {"--replay", path("bad.replay")};
    args.insert(args.end(), mode.begin(), mode.end());
    // No display either: a bad replay is told before any window would open.
    const RunResult r = runBinary(args, scratch.path(), {"SDL_VIDEODRIVER=no-such-driver"});
    std::string said = c.said;
    // Searches again after each replacement because a message may hold the mark twice, as the
    // altered score's does. A number never contains the mark, so the loop ends.
    for (auto at = said.find("{T}"); at != std::string::npos; at = said.find("{T}")) {
      said.replace(at, 3, std::to_string(ticksOf(good)));
    }
    const std::string rules = rulesLineOf(good);
    for (auto at = said.find("{R}"); at != std::string::npos; at = said.find("{R}")) {
      // Drops the 6 characters of "rules " and the line end, 7 in all: "rules 5\n" has 8
      // characters, which leaves the 1 character "5".
      said.replace(at, 3, rules.substr(6, rules.size() - 7));
    }
    EXPECT_EQ(r.status, 2) << r.err;
    // Compares the whole of stderr, so an extra line, such as a complaint about the display
    // driver, fails the case.
    EXPECT_EQ(r.err, "robo-orchard: " + path("bad.replay") + said + "\n");
    if (c.beforeAnyTick) {
      EXPECT_EQ(r.out, "");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadReplayTest,
    ::testing::Values(
        BadReplay{"Empty", [](const std::string&) { return std::string(); },
                  ":1: not a replay of this game (it would start 'robo-orchard replay 2')"},
        BadReplay{"AScript", [](const std::string&) { return std::string("tap 400 240\n"); },
                  ":1: not a replay of this game (it would start 'robo-orchard replay 2')"},
        BadReplay{
            "APicture",
            [](const std::string&) { return readFile(fs::path(RO_ASSET_DIR) / "image/apple.png"); },
            ":1: not a replay of this game (it would start 'robo-orchard replay 2')"},
        BadReplay{"ANewerFormat",
                  [](const std::string& g) { return swapped(g, "replay 2\n", "replay 3\n"); },
                  ":1: a replay of format 3, newer than this game reads (2)"},
        BadReplay{"OtherRules",
                  [](const std::string& g) { return swapped(g, rulesLineOf(g), "rules 999999\n"); },
                  ":2: a run of rules version 999999; this game plays by rules version {R}"},
        BadReplay{"AnotherCourse",
                  [](const std::string& g) {
                    const auto at = g.find("course ") + 7;
                    // Puts 16 characters in the place of 16, so only the course value changes and
                    // every other byte stays where it was.
                    return std::string(g).replace(at, 16, "0123456789abcdef");
                  },
                  ":4: made on another version of level 2's course (course 0123456789abcdef; "
                  "this game's is 1173702c398fca1f)"},
        BadReplay{"NoSuchLevel",
                  [](const std::string& g) { return swapped(g, "level 2\n", "level 12\n"); },
                  ":3: there is no level 12 (levels are 1 to 10)"},
        BadReplay{"CutShort", [](const std::string& g) { return g.substr(0, g.size() - 3); },
                  ":24: the line has no line end: the file is cut short"},
        BadReplay{"Huge", [](const std::string& g) { return g + std::string(2 << 20, '\n'); },
                  ": the file is larger than 1048576 bytes: not a replay"},
        BadReplay{
            "AnAlteredScore",
            [](const std::string& g) { return swapped(g, "outcome lost 0\n", "outcome lost 1\n"); },
            ": does not replay to its recorded end: recorded lost with score 1 at tick {T}, "
            "replayed lost with score 0 at tick {T}",
            false}),
    [](const auto& info) { return std::string(info.param.name); });

// A FIFO would hold the start for ever, waiting for a writer.
TEST_F(ReplayCliTest, AReplayThatIsNoFileOrCannotBeReadIsOneLine) {
  std::filesystem::create_directories(scratch.path() / "a-folder");
  ASSERT_EQ(::mkfifo(path("a-fifo").c_str(), 0600), 0);
  // Each text is only the start of the expected message; what follows it is left open.
  for (const auto& [file, said] :
       {std::pair{path("missing.replay"), std::string("--replay: File does not exist: ")},
        std::pair{path("a-folder"), std::string("--replay: File is actually a directory: ")},
        std::pair{path("a-fifo"),
                  "--replay: cannot read " + path("a-fifo") + ": not a regular file"}}) {
    const RunResult r = runBinary({"--replay", file, "--headless"}, scratch.path());
    EXPECT_EQ(r.status, 2);
    // The first line end must be the last character, which means a single line. With empty stderr
    // both sides wrap to the same value and this passes, so the check after it is what demands a
    // message.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_TRUE(r.err.starts_with("robo-orchard: " + said)) << r.err;
  }
}

// The replay brings its own level, seed and store; options that would set them are refused.
TEST_F(ReplayCliTest, OptionsAReplayBringsItselfAreRefused) {
  // Both files exist, so a refusal cannot be about a missing file. The empty replay would itself
  // end with status 2, which is why the message is checked as well as the status.
  write("x.replay", "");
  write("x.script", "tick\n");
  const struct {
    std::vector<std::string> more;
    // A bare "excludes" leaves open which of the two options the message names first.
    const char* said;
  } cases[] = {
      {{"--script", path("x.script")}, "excludes"},
      {{"--data-dir", path("data")}, "--data-dir excludes --replay"},
      {{"--clock", "5"}, "--clock excludes --replay"},
      {{"--level", "2"}, "--level excludes --replay"},
      {{"--check-courses"}, "excludes"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--replay", path("x.replay"), "--headless"};
    args.insert(args.end(), c.more.begin(), c.more.end());
    const RunResult r = runBinary(args, scratch.path());
    EXPECT_EQ(r.status, 2) << c.said;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
  }
  // One case named this folder with --data-dir; a refused start must not have made it.
  EXPECT_FALSE(fs::exists(scratch.path() / "data"));
  const RunResult help = runBinary({"--help"}, scratch.path());
  EXPECT_NE(help.out.find("Replay:   robo-orchard --replay FILE [--headless]"), std::string::npos);
}

}  // namespace
}  // namespace ro::headless::test
