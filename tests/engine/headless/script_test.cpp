// Reading scripts: every command and its arguments, comments, and the bad lines that stop a run.
#include "ro/headless/script.h"

#include <gtest/gtest.h>

namespace ro::headless {
namespace {

using Kind = Command::Kind;

// One script line and the command it must give. The defaults are expectations as well: the test
// compares every field, so a row that leaves out `ticks` or `name` asserts that the parser left
// them at 0 or empty.
struct GoodLine {
  std::string text;
  Kind kind;
  // Holds the result for both `tick` and `wait`, as a wait is turned into ticks while the script
  // is read.
  std::int64_t ticks = 0;
  Vec2 point{};
  // Other is also what an unknown key name gives, so such a row is told apart from a command
  // without a key by its `name`.
  Key key = Key::Other;
  // The word as the script spells it, capitals included, even where several spellings give one
  // key.
  std::string name = {};
  int value = 0;
};

class GoodLineTest : public ::testing::TestWithParam<GoodLine> {};

TEST_P(GoodLineTest, ReadsTheCommandAndItsArguments) {
  const GoodLine& g = GetParam();
  const Script s = parseScript(g.text);
  // The message is streamed only when the assertion fails, so `error` is not read while it is
  // empty.
  ASSERT_FALSE(s.error) << s.error->message;
  // Stops the test here on a wrong count, since commands[0] below needs an element.
  ASSERT_EQ(s.commands.size(), 1u);
  const Command& c = s.commands[0];
  EXPECT_EQ(c.kind, g.kind);
  EXPECT_EQ(c.line, 1);
  EXPECT_EQ(c.ticks, g.ticks);
  EXPECT_EQ(c.point.x, g.point.x);
  EXPECT_EQ(c.point.y, g.point.y);
  EXPECT_EQ(c.key, g.key);
  EXPECT_EQ(c.name, g.name);
  EXPECT_EQ(c.value, g.value);
}

// Seconds become ticks at 60 a second: 7.5 gives 450 and 0.1 gives 6. "back" and "escape" share
// one key, as do "return" and "enter", and a name the parser doesn't know, such as f1, is no
// error. The lowest `put` value is written as -2147483647 - 1 because 2147483648 alone doesn't fit
// an int. A screenshot's file name is the rest of the line, inner spaces kept and outer ones
// trimmed. The last row drops a leading tab, a comment and a carriage return, as in a file with
// Windows line ends.
INSTANTIATE_TEST_SUITE_P(
    Commands, GoodLineTest,
    ::testing::Values(
        GoodLine{.text = "tick", .kind = Kind::Tick, .ticks = 1},
        GoodLine{.text = "tick 5", .kind = Kind::Tick, .ticks = 5},
        GoodLine{.text = "tick 0", .kind = Kind::Tick, .ticks = 0},
        GoodLine{.text = "wait 7.5", .kind = Kind::Tick, .ticks = 450},
        GoodLine{.text = "wait 0.1", .kind = Kind::Tick, .ticks = 6},
        GoodLine{.text = "wait 0.025", .kind = Kind::Tick, .ticks = 2},  // 1.5 ticks round up
        GoodLine{.text = "wait 0", .kind = Kind::Tick, .ticks = 0},
        GoodLine{.text = "down 400 240", .kind = Kind::Down, .point = {400, 240}},
        GoodLine{.text = "up -3.5 1e2", .kind = Kind::Up, .point = {-3.5f, 100}},
        GoodLine{.text = "tap 350 115", .kind = Kind::Tap, .point = {350, 115}},
        GoodLine{.text = "key back", .kind = Kind::Key, .key = Key::Escape, .name = "back"},
        GoodLine{.text = "key escape", .kind = Kind::Key, .key = Key::Escape, .name = "escape"},
        GoodLine{
            .text = "key Backspace", .kind = Kind::Key, .key = Key::Backspace, .name = "Backspace"},
        GoodLine{.text = "key return", .kind = Kind::Key, .key = Key::Enter, .name = "return"},
        GoodLine{.text = "key space", .kind = Kind::Key, .key = Key::Space, .name = "space"},
        GoodLine{.text = "key f1", .kind = Kind::Key, .key = Key::Other, .name = "f1"},
        GoodLine{.text = "press space", .kind = Kind::Press, .key = Key::Space, .name = "space"},
        GoodLine{.text = "release Up", .kind = Kind::Release, .key = Key::Up, .name = "Up"},
        GoodLine{.text = "press down", .kind = Kind::Press, .key = Key::Down, .name = "down"},
        GoodLine{.text = "press left", .kind = Kind::Press, .key = Key::Left, .name = "left"},
        GoodLine{.text = "press right", .kind = Kind::Press, .key = Key::Right, .name = "right"},
        GoodLine{.text = "press tab", .kind = Kind::Press, .key = Key::Tab, .name = "tab"},
        GoodLine{.text = "press Shift+Tab",
                 .kind = Kind::Press,
                 .key = Key::BackTab,
                 .name = "Shift+Tab"},
        GoodLine{.text = "press enter", .kind = Kind::Press, .key = Key::Enter, .name = "enter"},
        GoodLine{.text = "press pad-a", .kind = Kind::Press, .key = Key::PadA, .name = "pad-a"},
        GoodLine{.text = "key pad-b", .kind = Kind::Key, .key = Key::PadB, .name = "pad-b"},
        GoodLine{.text = "press pad-start",
                 .kind = Kind::Press,
                 .key = Key::PadStart,
                 .name = "pad-start"},
        GoodLine{.text = "press pad-up", .kind = Kind::Press, .key = Key::PadUp, .name = "pad-up"},
        GoodLine{
            .text = "press pad-down", .kind = Kind::Press, .key = Key::PadDown, .name = "pad-down"},
        GoodLine{
            .text = "press pad-left", .kind = Kind::Press, .key = Key::PadLeft, .name = "pad-left"},
        GoodLine{.text = "release pad-right",
                 .kind = Kind::Release,
                 .key = Key::PadRight,
                 .name = "pad-right"},
        GoodLine{.text = "press f11", .kind = Kind::Press, .key = Key::Other, .name = "f11"},
        GoodLine{.text = "background", .kind = Kind::Background},
        GoodLine{.text = "foreground", .kind = Kind::Foreground},
        GoodLine{.text = "dump", .kind = Kind::Dump},
        GoodLine{.text = "store", .kind = Kind::Store},
        GoodLine{.text = "put LV1CLEAR 1", .kind = Kind::Put, .name = "LV1CLEAR", .value = 1},
        GoodLine{.text = "put TRY -2147483648",
                 .kind = Kind::Put,
                 .name = "TRY",
                 .value = -2147483647 - 1},
        GoodLine{.text = "screenshot out.png", .kind = Kind::Screenshot, .name = "out.png"},
        GoodLine{.text = "screenshot  my shots/a b.png  ",
                 .kind = Kind::Screenshot,
                 .name = "my shots/a b.png"},
        GoodLine{.text = "\t tap 1 2 # aim at the corner\r", .kind = Kind::Tap, .point = {1, 2}}));

TEST(ScriptTest, SkipsCommentsAndBlankLinesAndKeepsLineNumbers) {
  const Script s = parseScript("# set-up\n\nput SOUND 1\n   \n  # waits\nwait 1\ndump");
  ASSERT_FALSE(s.error);
  ASSERT_EQ(s.commands.size(), 3u);
  EXPECT_EQ(s.commands[0].line, 3);
  EXPECT_EQ(s.commands[1].line, 6);
  EXPECT_EQ(s.commands[2].line, 7);
}

// No text, bare line ends and a lone comment are all valid scripts with nothing to do, not errors.
TEST(ScriptTest, AnEmptyScriptHasNoCommands) {
  for (const char* text : {"", "\n\n", "# nothing\n"}) {
    const Script s = parseScript(text);
    EXPECT_FALSE(s.error);
    EXPECT_TRUE(s.commands.empty());
  }
}

// A script that must be refused, with the line and the exact message expected.
struct BadScript {
  // A std::string, not a C string, because one row has a zero byte inside its text, where a C
  // string would end.
  std::string text;
  // Counted from 1, with blank and comment lines included.
  int line;
  std::string message;
};

class BadScriptTest : public ::testing::TestWithParam<BadScript> {};

TEST_P(BadScriptTest, NamesTheFirstBadLineAndRunsNothing) {
  const BadScript& b = GetParam();
  const Script s = parseScript(b.text);
  // Must hold before the two reads through `error` below.
  ASSERT_TRUE(s.error);
  EXPECT_EQ(s.error->line, b.line);
  // Compared whole, so a change to the wording, quoting or escaping of a message has to be made in
  // these rows too.
  EXPECT_EQ(s.error->message, b.message);
  EXPECT_TRUE(s.commands.empty());
}

// Command names are case-sensitive, so "Tick" is unknown, while key names such as "Up" may have
// capitals. Numbers out of range are refused, not wrapped or clamped: twenty nines exceed 64 bits,
// 2e40 exceeds the largest float (about 3.4e38), and 2147483648 is one above the largest 32-bit
// int. 1e300 is a proper number of seconds, so it gets its own message. Comments go before
// arguments are counted, which is why the last row reports 0.
INSTANTIATE_TEST_SUITE_P(
    Lines, BadScriptTest,
    ::testing::Values(
        BadScript{"tick\ntick\n\n# x\ntick\nwait 1\njump 3", 7, "unknown command 'jump'"},
        BadScript{"Tick 1", 1, "unknown command 'Tick'"},
        BadScript{"tick 1 2", 1, "'tick' takes at most 1 argument (N), got 2"},
        BadScript{"tick -3", 1, "tick count '-3' is not a whole number 0 or more"},
        BadScript{"tick 2.5", 1, "tick count '2.5' is not a whole number 0 or more"},
        BadScript{"tick many", 1, "tick count 'many' is not a whole number 0 or more"},
        BadScript{"tick 99999999999999999999", 1,
                  "tick count '99999999999999999999' is not a whole number 0 or more"},
        BadScript{"wait", 1, "'wait' takes 1 argument (S), got 0"},
        BadScript{"wait -1", 1, "wait '-1' is not a number of seconds"},
        BadScript{"wait nan", 1, "wait 'nan' is not a number of seconds"},
        BadScript{"wait 1e300", 1, "wait '1e300' is too long"},
        BadScript{"tap 1", 1, "'tap' takes 2 arguments (X Y), got 1"},
        BadScript{"down 1 2 3", 1, "'down' takes 2 arguments (X Y), got 3"},
        BadScript{"up x 2", 1, "'x' is not a number"},
        BadScript{"tap 1 inf", 1, "'inf' is not a number"},
        BadScript{"down 400 2e40", 1, "'2e40' is not a number"},
        BadScript{"key", 1, "'key' takes 1 argument (NAME), got 0"},
        BadScript{"key left ctrl", 1, "'key' takes 1 argument (NAME), got 2"},
        BadScript{"press", 1, "'press' takes 1 argument (NAME), got 0"},
        BadScript{"release space now", 1, "'release' takes 1 argument (NAME), got 2"},
        BadScript{"dump now", 1, "'dump' takes no arguments, got 1"},
        BadScript{"background 1", 1, "'background' takes no arguments, got 1"},
        BadScript{"put SOUND", 1, "'put' takes 2 arguments (KEY VALUE), got 1"},
        BadScript{"put SO-UND 1", 1, "key 'SO-UND' is not a name of letters, digits and '_'"},
        BadScript{"put SOUND 1.5", 1, "value '1.5' is not a 32-bit whole number"},
        BadScript{"put SOUND 2147483648", 1, "value '2147483648' is not a 32-bit whole number"},
        BadScript{"screenshot   # no file", 1, "'screenshot' takes 1 argument (FILE), got 0"}));

// What a bad line quotes reaches a terminal: control bytes there are escaped (\xNN, as the
// store's messages do) so that no escape sequence acts, and a huge word is cut to 40 bytes and
// "...", so that a 100 MB word does not make a 100 MB line.
INSTANTIATE_TEST_SUITE_P(
    Hostile, BadScriptTest,
    ::testing::Values(BadScript{"jump\x1b[2J", 1, "unknown command 'jump\\x1b[2J'"},
                      BadScript{std::string("ti\0ck", 5), 1, "unknown command 'ti\\x00ck'"},
                      BadScript{"tick \x1b]0;owned\x07", 1,
                                "tick count '\\x1b]0;owned\\x07' is not a whole number 0 or more"},
                      BadScript{"put \x7fKEY 1", 1,
                                "key '\\x7fKEY' is not a name of letters, digits and '_'"},
                      BadScript{"wait 1\ntap 1 " + std::string(100000, '9') + "x", 2,
                                "'" + std::string(40, '9') + "...' is not a number"},
                      BadScript{std::string(1 << 20, 'w'), 1,
                                "unknown command '" + std::string(40, 'w') + "...'"}));

}  // namespace
}  // namespace ro::headless
