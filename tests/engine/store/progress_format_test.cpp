/*
 * Checks the text form of saved progress on strings alone, without files. parseProgress() splits
 * text into values and numbered bad lines, and a bad line does not stop the good ones around it
 * from being kept. formatProgress() goes the other way and writes sorted KEY=VALUE lines that
 * parse back to the same values. Reading is more lenient than writing: CRLF line ends and a
 * leading byte order mark are accepted but not written.
 */
#include "ro/progress_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <ostream>
#include <string>

namespace ro {
namespace {

struct LineCase {
  const char* name;
  // Held without its newline, which the test adds. A std::string can carry the NUL byte of one
  // case.
  std::string line;
  std::optional<int> value;  // nullopt: the line is bad
  friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
};

class ParseLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(ParseLine, KeepsOnlyExactKeyValueLines) {
  const LineCase& c = GetParam();
  // The newline matters for the blank case: "" becomes "\n", one empty line and therefore bad,
  // while text of no bytes has no lines at all.
  const ParsedProgress parsed = parseProgress(c.line + "\n");
  if (c.value) {
    EXPECT_TRUE(parsed.badLines.empty());
    ASSERT_EQ(parsed.values.size(), 1u);
    EXPECT_EQ(parsed.values.begin()->second, *c.value);
  } else {
    EXPECT_TRUE(parsed.values.empty());
    ASSERT_EQ(parsed.badLines.size(), 1u);
    // The bad line comes back byte for byte, with NUL and non-ASCII bytes unchanged, under number
    // 1.
    EXPECT_EQ(parsed.badLines[0], (BadLine{1, c.line}));
  }
}

// The number cases sit on both sides of the int range: 2147483647 is kept, while 2147483648 is
// refused rather than wrapped or clamped. A minus sign is accepted but a plus is not, and 007 is
// read as decimal 7. In the crlf case the added newline turns the CR into part of the line end.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseLine,
    ::testing::Values(
        LineCase{"plain", "NHIGH_SCORE2=25", 25}, LineCase{"mixedCase", "L1TopTotal=140", 140},
        LineCase{"underscoreFirst", "_x=1", 1}, LineCase{"zero", "TRY=0", 0},
        LineCase{"negative", "A=-7", -7}, LineCase{"maxInt", "A=2147483647", INT_MAX},
        LineCase{"minInt", "A=-2147483648", INT_MIN}, LineCase{"leadingZeros", "A=007", 7},
        LineCase{"aboveMax", "A=2147483648", std::nullopt},
        LineCase{"belowMin", "A=-2147483649", std::nullopt},
        LineCase{"hugeNumber", "A=99999999999999999999", std::nullopt},
        LineCase{"noEquals", "SOUND", std::nullopt}, LineCase{"noValue", "SOUND=", std::nullopt},
        LineCase{"noKey", "=1", std::nullopt}, LineCase{"minusOnly", "A=-", std::nullopt},
        LineCase{"plusSign", "A=+1", std::nullopt}, LineCase{"spaceInValue", "A= 1", std::nullopt},
        LineCase{"spaceAfterKey", "A =1", std::nullopt},
        LineCase{"trailingText", "A=1x", std::nullopt},
        LineCase{"twoEquals", "A=1=2", std::nullopt},
        LineCase{"digitFirstKey", "1A=1", std::nullopt},
        LineCase{"dashInKey", "A-B=1", std::nullopt}, LineCase{"crlf", "A=1\r", 1},
        LineCase{"carriageReturnInside", "A=\r1", std::nullopt},
        LineCase{"byteOrderMarkInside", "A=1\xef\xbb\xbf", std::nullopt},
        LineCase{"hexValue", "A=0x10", std::nullopt}, LineCase{"blank", "", std::nullopt},
        LineCase{"nulByte", std::string("A=1\0", 4), std::nullopt},
        LineCase{"nonAscii", "\xc3\xa9t\xc3\xa9=1", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParseProgress, KeepsGoodLinesAroundBadOnesAndNumbersLinesFromOne) {
  const ParsedProgress parsed = parseProgress("A=1\ngarbage\nB=2\n\nC=3");
  EXPECT_EQ(parsed.values, (ProgressValues{{"A", 1}, {"B", 2}, {"C", 3}}));
  // Blank lines count, so the empty one is number 4. The last line needs no newline to be read.
  EXPECT_EQ(parsed.badLines, (std::vector<BadLine>{{2, "garbage"}, {4, ""}}));
}

// A file saved by a Windows editor: CRLF line ends and a UTF-8 mark before the first key. Read
// strictly, every line of it was bad and the player started from nothing.
TEST(ParseProgress, ReadsOtherEditorsLineEndsAndByteOrderMark) {
  // The three texts below differ in line ends, mark and final newline, yet must all give these
  // values.
  const ProgressValues values{{"LV1CLEAR", 1}, {"NHIGH_SCORE", 7}, {"TRY", 2}};
  const struct {
    const char* name;
    std::string text;
  } kTexts[] = {
      {"crlf", "LV1CLEAR=1\r\nNHIGH_SCORE=7\r\nTRY=2\r\n"},
      {"bom", "\xef\xbb\xbfLV1CLEAR=1\nNHIGH_SCORE=7\nTRY=2\n"},
      {"bomAndCrlf", "\xef\xbb\xbfLV1CLEAR=1\r\nNHIGH_SCORE=7\r\nTRY=2"},
  };
  for (const auto& c : kTexts) {
    const ParsedProgress parsed = parseProgress(c.text);
    EXPECT_EQ(parsed.values, values) << c.name;
    EXPECT_TRUE(parsed.badLines.empty()) << c.name;
  }
  // One CR belongs to the line end; another is the line's own.
  EXPECT_EQ(parseProgress("A=1\r\r\n").badLines, (std::vector<BadLine>{{1, "A=1\r"}}));
  // The mark belongs only at the very start; a second one is part of a bad line.
  EXPECT_EQ(parseProgress("\xef\xbb\xbf\xef\xbb\xbfTRY=2\n").badLines.size(), 1u);
  // Lines are numbered as an editor shows them, the mark taking no line of its own.
  EXPECT_EQ(parseProgress("\xef\xbb\xbfTRY=2\r\nbroken\r\n").badLines,
            (std::vector<BadLine>{{2, "broken"}}));
  // Neither CR nor mark is carried in the values, so saving them again gives plain text.
  EXPECT_EQ(formatProgress(values), "LV1CLEAR=1\nNHIGH_SCORE=7\nTRY=2\n");
}

// No bytes means no lines, hence no bad line. This is what lets an empty file load without
// counting as damaged.
TEST(ParseProgress, EmptyTextIsAnEmptyStore) {
  const ParsedProgress parsed = parseProgress("");
  EXPECT_TRUE(parsed.values.empty());
  EXPECT_TRUE(parsed.badLines.empty());
}

TEST(ParseProgress, LaterLineOfARepeatedKeyWins) {
  EXPECT_EQ(parseProgress("A=1\nA=2\n").values, (ProgressValues{{"A", 2}}));
}

TEST(FormatProgress, WritesSortedLinesThatParseBackToTheSameValues) {
  // Listed out of order on purpose, with both ends of the int range to prove the round trip.
  const ProgressValues values{{"TRY", 3},
                              {"LV10CLEAR", 1},
                              {"L1TopTotal", INT_MIN},
                              {"NHIGH_SCORE", INT_MAX},
                              {"GAMELEVEL", 0}};
  const std::string text = formatProgress(values);
  // The order is by character, not by number or length: L1TopTotal comes before LV10CLEAR because
  // '1' sorts before 'V'.
  EXPECT_EQ(text,
            "GAMELEVEL=0\nL1TopTotal=-2147483648\nLV10CLEAR=1\nNHIGH_SCORE=2147483647\nTRY=3\n");
  const ParsedProgress parsed = parseProgress(text);
  EXPECT_EQ(parsed.values, values);
  EXPECT_TRUE(parsed.badLines.empty());
}

TEST(PrintableLine, EscapesControlAndHighBytesAndShortensLongLines) {
  // The length 8 keeps the NUL inside the string. The backslash is escaped too, as \x5c, so an
  // escape in the output cannot be mistaken for the same characters in the line itself.
  EXPECT_EQ(printableLine(std::string("a\0\x1b[2J\xff\\", 8)), "a\\x00\\x1b[2J\\xff\\x5c");
  // 50 characters become the first 40 and three dots, 43 in all.
  EXPECT_EQ(printableLine(std::string(50, 'k')), std::string(40, 'k') + "...");
}

}  // namespace
}  // namespace ro
