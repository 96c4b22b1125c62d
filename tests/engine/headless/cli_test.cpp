// The robo-orchard command line, run as the real binary: bad options and bad files each give one
// line naming the culprit and a non-zero exit before anything starts; settings reach the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "headless_fixture.h"
#include "run_binary.h"

namespace ro::headless::test {
namespace {

class CliTest : public ::testing::Test {
 protected:
  CliTest() {
    write("ok.script", "tick\n");
    write("bad.settings", "# comment\nleaderboard-id = a\njust words\n");
    write("escape.settings", "# the board\nleaderboard-id = a\x1b[2Jb\n");
    write("long.settings", "leaderboard-id = " + std::string(201, 'x') + "\n");
    write("a-file", "");
    std::filesystem::create_directories(scratch.path() / "empty-assets");
  }
  std::string path(const std::string& name) const { return (scratch.path() / name).string(); }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(scratch.path() / name) << text;
  }
  RunResult run(std::vector<std::string> args, const std::vector<std::string>& env = {}) {
    for (auto& a : args) {
      if (const auto at = a.find('@'); at != std::string::npos && (at == 0 || a[at - 1] == '=')) {
        a = a.substr(0, at) + path(a.substr(at + 1));
      }
    }
    return runBinary(args, scratch.path(), env);
  }
  TempDir scratch;
};

struct BadArgs {
  std::vector<std::string> args;  // "@name" (or "--x=@name") is a file of the scratch folder
  int status;
  std::string named;  // what the one line must mention
};

class BadArgsTest : public CliTest, public ::testing::WithParamInterface<BadArgs> {};

TEST_P(BadArgsTest, OneLineNamingTheProblemAndNothingElse) {
  const BadArgs& b = GetParam();
  const RunResult r = run(b.args);
  EXPECT_EQ(r.status, b.status);
  EXPECT_EQ(r.out, "");
  ASSERT_FALSE(r.err.empty());
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;  // exactly one line
  EXPECT_TRUE(r.err.starts_with("robo-orchard: ")) << r.err;
  EXPECT_NE(r.err.find(b.named), std::string::npos) << r.err;
  // Whatever the option held, nothing in the line acts on the terminal it is shown on.
  EXPECT_EQ(std::count_if(r.err.begin(), r.err.end(),
                          [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }),
            1)
      << r.err;
}

const std::string kData = "--data-dir=@data";

INSTANTIATE_TEST_SUITE_P(
    Options, BadArgsTest,
    ::testing::Values(
        BadArgs{{"--level", "11"}, 2, "--level: '11' is not a level number from 1 to 10"},
        BadArgs{{"--level", "0"}, 2, "--level"}, BadArgs{{"--level", "abc"}, 2, "--level: 'abc'"},
        BadArgs{{"--level", "2.5"}, 2, "--level"}, BadArgs{{"--level"}, 2, "--level"},
        BadArgs{{"--bogus"}, 2, "--bogus"}, BadArgs{{"stray"}, 2, "stray"},
        BadArgs{{"--script", "@ok.script"}, 2, "--script requires --headless"},
        BadArgs{{"--headless"}, 2, "--headless requires --script"},
        BadArgs{{"--headless", "--script", "@missing.script"}, 2, "--script"},
        BadArgs{{"--headless", "--script", "@ok.script", "--fullscreen"}, 2, "--fullscreen"},
        BadArgs{{"--clock", "5"}, 2, "--clock requires --headless"},
        BadArgs{{"--out", "@x"}, 2, "--out requires --check-courses"},
        BadArgs{{"--check-courses", "--headless", "--script", "@ok.script"}, 2, "--check-courses"},
        BadArgs{{"--headless", "--script", "@ok.script", "--clock", "-1"}, 2, "--clock: '-1'"},
        BadArgs{{"--headless", "--script", "@ok.script", "--clock", "noon"}, 2, "--clock"},
        BadArgs{{"--assets", "@no-such-folder"}, 2, "--assets"},
        BadArgs{{"--settings", "@no-such-file"}, 2, "--settings"},
        BadArgs{{"--headless", "--script", "@ok.script", "--settings", "@bad.settings"},
                2,
                "--settings: "},
        BadArgs{{"--headless", "--script", "@ok.script", "--data-dir", "@a-file"}, 1, "--data-dir"},
        BadArgs{{"--headless", "--script", "@ok.script", "--assets", "@empty-assets"},
                1,
                "asset loading/a_0.png is missing (looked in "},
        // The window checks its files before it opens anything, so no display is needed here.
        BadArgs{{"--assets", "@empty-assets"}, 1, "asset loading/a_0.png is missing"}));

// A leaderboard identifier the leaderboard cannot keep (a control character, a line break, more
// than 200 bytes) used to pass the start and be refused only when RANK was pressed; it stops
// the start now, named by its option or its settings line, in either mode.
INSTANTIATE_TEST_SUITE_P(
    LeaderboardIds, BadArgsTest,
    ::testing::Values(
        BadArgs{{"--leaderboard-id", "a\x1b[2Jb"},
                2,
                "--leaderboard-id: 'a\\x1b[2Jb' (6 bytes) is not a usable leaderboard identifier"},
        BadArgs{{"--headless", "--script", "@ok.script", "--leaderboard-id", "two\nlines"},
                2,
                "--leaderboard-id: 'two\\x0alines' (9 bytes) is not a usable leaderboard "
                "identifier"},
        BadArgs{{"--leaderboard-id", std::string(201, 'x')},
                2,
                "(201 bytes) is not a usable leaderboard identifier: it takes at most 200 bytes "
                "and no control characters"},
        BadArgs{{"--settings", "@escape.settings"},
                2,
                "escape.settings:2: leaderboard-id 'a\\x1b[2Jb' (6 bytes) is not a usable "
                "leaderboard identifier"},
        BadArgs{{"--headless", "--script", "@ok.script", "--settings", "@long.settings"},
                2,
                "long.settings:1: leaderboard-id '" + std::string(40, 'x') +
                    "...' (201 bytes) is not a usable leaderboard identifier"},
        // The command line would win over the file, but a bad line is still a bad line.
        BadArgs{{"--settings", "@escape.settings", "--leaderboard-id", "fine"},
                2,
                "escape.settings:2: leaderboard-id"}));

TEST_F(CliTest, CheckCoursesProvesALevelAndWritesItsSchedule) {
  const RunResult r = run({"--check-courses", "--level", "2", "--out=@schedules"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("| 2 | 1 | 2 |"), std::string::npos) << r.out;
  EXPECT_TRUE(std::filesystem::exists(scratch.path() / "schedules" / "level2.script"));
}

// A bad line stops the start with exit status 2 in both modes, before any window or script.
TEST_F(CliTest, ABadSettingsLineIsNamedByFileAndLine) {
  const struct {
    const char* text;
    const char* said;
  } cases[] = {
      {"# comment\nleaderboard-id = a\njust words\n", "bad.settings:3: expected 'key = value'"},
      {"= no key\n", "bad.settings:1: expected 'key = value'"},
      // A misspelt key would otherwise run with the default leaderboard.
      {"\nleaderbord-id = mine\n",
       "bad.settings:2: unknown key 'leaderbord-id' (known: leaderboard-id, leaderboard-url, "
       "player-name)"},
      {"leaderboard-id = a\nLeaderboard-ID = b\n", "bad.settings:2: unknown key 'Leaderboard-ID'"},
  };
  for (const auto& c : cases) {
    write("bad.settings", c.text);
    for (const auto& mode : {std::vector<std::string>{"--headless", "--script", "@ok.script"},
                             std::vector<std::string>{kData}}) {
      std::vector<std::string> args = mode;
      args.insert(args.end(), {"--settings", "@bad.settings"});
      const RunResult r = run(args, {"SDL_VIDEODRIVER=offscreen", "RO_MAX_FRAMES=1"});
      EXPECT_EQ(r.status, 2) << c.text;
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
      EXPECT_TRUE(r.err.starts_with("robo-orchard: --settings: " + scratch.path().string()))
          << r.err;
      EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    }
  }
}

TEST_F(CliTest, ABadScriptLineStopsTheRunWithItsNumber) {
  write("bad.script", "wait 1\n\n# fine so far\njump 3\n");
  const RunResult r = run({"--headless", "--script", "@bad.script", kData, "--clock", "1"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");  // checked before anything ran
  EXPECT_EQ(r.err, "robo-orchard: " + path("bad.script") + ":4: unknown command 'jump'\n");
}

// What a bad line quotes reaches the terminal: its control bytes are escaped and a huge word is
// cut, where the whole word used to be echoed raw (a 16 MB word made a 16 MB line).
TEST_F(CliTest, ABadScriptLineIsToldInOneShortPrintableLine) {
  const struct {
    std::string text;
    std::string said;
  } cases[] = {
      {"tick\njump\x1b]0;owned\x07\x1b[2J\n",
       ":2: unknown command 'jump\\x1b]0;owned\\x07\\x1b[2J'"},
      {std::string("ti\0ck 1\n", 8), ":1: unknown command 'ti\\x00ck'"},
      {"tap 1 " + std::string(1 << 24, '7') + "\n",
       ":1: '" + std::string(40, '7') + "...' is not a number"},
  };
  for (const auto& c : cases) {
    write("bad.script", c.text);
    const RunResult r = run({"--headless", "--script", "@bad.script", kData});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "robo-orchard: " + path("bad.script") + c.said + "\n");
  }
}

TEST_F(CliTest, NoDisplayIsOneLineNamingTheVideoDriver) {
  const RunResult r = run({kData}, {"SDL_VIDEODRIVER=no-such-driver"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  EXPECT_NE(r.err.find("no-such-driver"), std::string::npos) << r.err;
}

TEST_F(CliTest, TheWindowRunsOnTheOffscreenDriver) {
  // In sanitizer builds, the video and audio drivers SDL loads leave allocations behind in
  // modules it has unloaded again; they are not ours to free.
  const RunResult r = run({kData, "--level", "2"}, {"SDL_VIDEODRIVER=offscreen", "RO_MAX_FRAMES=5",
                                                    "ASAN_OPTIONS=detect_leaks=0"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
}

// The window's place is kept in the data folder's window.txt and brought back next time, onto
// the screens present (the offscreen driver's one 1024 × 768 screen); a file that is not the
// game's own is passed over and replaced.
TEST_F(CliTest, TheWindowKeepsItsPlaceInTheDataFolder) {
  const std::string firstStart = "fullscreen=0\nheight=480\nwidth=800\nx=112\ny=144\n";
  const struct {
    const char* before;  // window.txt before the run; null: none
    std::vector<std::string> more;
    std::string after;
    std::uintmax_t size = 0;  // when set, the file is stretched to this size (sparse)
    bool keptAside = false;   // not a window's place: kept aside with one line, as kept files are
  } cases[] = {
      {nullptr, {}, firstStart},
      {"fullscreen=0\nheight=400\nwidth=640\nx=30\ny=40\n",
       {},
       "fullscreen=0\nheight=400\nwidth=640\nx=30\ny=40\n"},
      {"fullscreen=1\nheight=960\nwidth=1600\nx=-3000\ny=40\n",
       {},
       "fullscreen=1\nheight=768\nwidth=1024\nx=0\ny=0\n"},
      {"fullscreen=0\nheight=400\nwidth=640\nx=30\ny=40\n",
       {"--fullscreen"},
       "fullscreen=1\nheight=400\nwidth=640\nx=30\ny=40\n"},
      {"x=1\nwidth=oops\n", {}, firstStart, 0, true},
      {"fullscreen=0\nheight=0\nwidth=640\nx=30\ny=40\n", {}, firstStart, 0, true},
      {"fullscreen=2\nheight=400\nwidth=640\nx=30\ny=40\n", {}, firstStart, 0, true},
      {"fullscreen=0\nheight=400\nwidth=640\nx=30\ny=40\nextra=1\n", {}, firstStart, 0, true},
      // A sparse file of 64 GiB: read whole it would exhaust the memory before it was refused.
      {"", {}, firstStart, std::uintmax_t{64} << 30, true},
      // As an editor may save it again: the same place, so nothing is written.
      {"\xEF\xBB\xBF"
       "fullscreen=0\r\nheight=400\r\nwidth=640\r\nx=30\r\ny=40\r\n",
       {},
       "\xEF\xBB\xBF"
       "fullscreen=0\r\nheight=400\r\nwidth=640\r\nx=30\r\ny=40\r\n"},
  };
  const auto file = scratch.path() / "data" / "window.txt";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before ? c.before : "no file");
    std::filesystem::remove_all(scratch.path() / "data");
    if (c.before) {
      std::filesystem::create_directories(file.parent_path());
      std::ofstream(file) << c.before;
      if (c.size) std::filesystem::resize_file(file, c.size);
    }
    std::vector<std::string> args = {kData};
    args.insert(args.end(), c.more.begin(), c.more.end());
    const RunResult r = run(args, {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                                   "RO_MAX_FRAMES=3", "ASAN_OPTIONS=detect_leaks=0"});
    EXPECT_EQ(r.status, 0) << r.err;
    if (c.keptAside) {
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
      EXPECT_NE(r.err.find("kept as " + file.string() + ".bad-1"), std::string::npos) << r.err;
    } else {
      EXPECT_EQ(r.err, "");
    }
    EXPECT_EQ(readFile(file), c.after);
  }
}

TEST_F(CliTest, VersionAndHelp) {
  const RunResult version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.out.starts_with("robo-orchard ")) << version.out;
  const RunResult help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"--headless", "--script", "--data-dir", "--assets", "--fullscreen",
                             "--level", "--clock", "--leaderboard-id", "--settings"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  // The usage lines below the options, as the README gives them.
  const auto window = help.out.find("Window:");
  const auto headless = help.out.find("Headless:");
  ASSERT_LT(window, headless) << help.out;
  const std::string windowUsage = help.out.substr(window, headless - window);
  for (const char* option : {"[--data-dir DIR]", "[--assets DIR]", "[--fullscreen]", "[--level N]",
                             "[--leaderboard-id ID]", "[--settings FILE]"}) {
    EXPECT_NE(windowUsage.find(option), std::string::npos) << option << " in " << windowUsage;
  }
  for (const char* said :
       {"hold the left mouse button to rise, click to shoot", "Escape or Backspace",
        "level → level select → menu → quit", "--data-dir DIR", "hold Space or Up to rise",
        "Shift+Tab", "Enter or", "hold A to rise", "B is back", "F11 or Alt+Enter", "window.txt"}) {
    EXPECT_NE(help.out.find(said), std::string::npos) << said;
  }
}

// Without --data-dir the progress goes where SDL puts the game's per-user files; the help and
// the README must name that folder, or a player looks for the saves in the wrong place.
TEST_F(CliTest, TheDefaultDataFolderIsTheOneTheHelpAndTheReadmeName) {
  write("put.script", "put LV3CLEAR 1\n");
  const auto home = scratch.path() / "home";
  const auto xdg = scratch.path() / "xdg";
  const struct {
    std::vector<std::string> env;
    std::filesystem::path folder;
  } cases[] = {
      {{"HOME=" + home.string(), "XDG_DATA_HOME"}, home / ".local/share/RoboOrchard/robo-orchard"},
      {{"HOME=" + home.string(), "XDG_DATA_HOME=" + xdg.string()},
       xdg / "RoboOrchard/robo-orchard"},
      // The XDG rules ignore an empty or relative one; it used to save in "/RoboOrchard/…" (or
      // refuse to start), or relative to wherever the game was started.
      {{"HOME=" + home.string(), "XDG_DATA_HOME="}, home / ".local/share/RoboOrchard/robo-orchard"},
      {{"HOME=" + home.string(), "XDG_DATA_HOME=relative/share"},
       home / ".local/share/RoboOrchard/robo-orchard"},
  };
  for (const auto& c : cases) {
    const RunResult r = run({"--headless", "--script", "@put.script"}, c.env);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(c.folder / "progress.txt"), "LV3CLEAR=1\n") << c.folder;
    std::filesystem::remove_all(c.folder);
  }
  EXPECT_FALSE(std::filesystem::exists(scratch.path() / "relative"));
  const std::string named = "~/.local/share/RoboOrchard/robo-orchard/";
  EXPECT_NE(run({"--help"}).out.find(named), std::string::npos);
  const std::string readme = readFile(RO_README);
  EXPECT_NE(readme.find("`" + named + "`"), std::string::npos);
  EXPECT_NE(readme.find("`$XDG_DATA_HOME/RoboOrchard/robo-orchard/`"), std::string::npos);
}

// The rank button submits the total to the configured leaderboard.
class LeaderboardTest : public CliTest {
 protected:
  std::string submitted(std::vector<std::string> more) {
    write("rank.script", "wait 7.5\ntap 455 115\n");
    std::vector<std::string> args = {"--headless", "--script", "@rank.script",
                                     kData,        "--clock",  "1000"};
    args.insert(args.end(), more.begin(), more.end());
    const RunResult r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    for (const auto& line : splitLines(r.out)) {
      if (line.find(" bridge submitScore ") != std::string::npos) return line;
    }
    return "none";
  }
};

// The longest identifier the leaderboard keeps still starts the game and is submitted whole.
TEST_F(LeaderboardTest, AnIdentifierOfTwoHundredBytesIsUsed) {
  const std::string longest(200, 'b');
  EXPECT_EQ(submitted({"--leaderboard-id", longest}), "451 bridge submitScore " + longest + " 0");
}

TEST_F(LeaderboardTest, FromTheSettingsFileAndTheCommandLineWins) {
  write("board.settings", "# the board\n  leaderboard-id  =  from.file#1  \n\n");
  EXPECT_EQ(submitted({"--settings", "@board.settings"}), "451 bridge submitScore from.file#1 0");
  EXPECT_EQ(submitted({"--settings", "@board.settings", "--leaderboard-id", "from.cli"}),
            "451 bridge submitScore from.cli 0");
}

TEST_F(CliTest, TheDataFolderIsMadeAndKeepsTheProgress) {
  write("put.script", "put LV3CLEAR 1\n");
  const std::string data = path("deep/er/data");
  ASSERT_EQ(run({"--headless", "--script", "@put.script", "--data-dir", data}).status, 0);
  EXPECT_EQ(readFile(std::filesystem::path(data) / "progress.txt").find("LV3CLEAR=1\n"), 0u);
  write("store.script", "store\n");
  const RunResult again = run({"--headless", "--script", "@store.script", "--data-dir", data});
  EXPECT_NE(again.out.find("0 stored LV3CLEAR 1\n"), std::string::npos) << again.out;
}

}  // namespace
}  // namespace ro::headless::test
