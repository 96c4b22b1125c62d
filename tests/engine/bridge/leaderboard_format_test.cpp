/*
 * Pins down the text form of the leaderboard: one line per entry, with an id, a score and a date
 * split by tabs. formatLeaderboard writes it and parseLeaderboard reads it back, accepting a
 * little more than is written: CRLF ends, a leading byte-order mark and a missing last newline.
 * Lines that break the form are counted and skipped without stopping the rest. The id check and
 * the turning of a time into a local date are tested by themselves.
 */
#include "ro/bridge/leaderboard_format.h"

#include <gtest/gtest.h>

#include <climits>

#include "bridge_test_support.h"

namespace ro::bridge {
namespace {

TEST(LeaderboardFormat, WritesOneTabSeparatedLinePerEntryAndReadsItBack) {
  // The entries sit at the edges of what must survive the round trip: both ends of the int range,
  // a zero score, year 0000 and an id with non-ASCII UTF-8 bytes.
  const std::vector<LeaderboardEntry> entries = {
      {"orchard-total-score", 57, "2024-03-05 14:07"},
      {"orchard-total-score", 0, "1999-12-31 23:59"},
      {"CgkI-weekly.board", INT_MAX, "2030-01-01 00:00"},
      {"brett\xc3\xa4pfel", INT_MIN, "0000-01-01 00:00"},
  };
  const std::string text = formatLeaderboard(entries);
  EXPECT_EQ(text.substr(0, text.find('\n') + 1), "orchard-total-score\t57\t2024-03-05 14:07\n");
  const ParsedLeaderboard parsed = parseLeaderboard(text);
  EXPECT_EQ(parsed.entries, entries);
  EXPECT_EQ(parsed.badLineCount, 0);
}

TEST(LeaderboardFormat, TheLastLineMayLackItsNewline) {
  const ParsedLeaderboard parsed =
      parseLeaderboard("a\t1\t2024-01-02 03:04\nb\t2\t2024-01-02 03:05");
  ASSERT_EQ(parsed.entries.size(), 2u);
  EXPECT_EQ(parsed.entries[1], (LeaderboardEntry{"b", 2, "2024-01-02 03:05"}));
  EXPECT_EQ(parsed.badLineCount, 0);
}

TEST(LeaderboardFormat, RejectsEveryMalformedLine) {
  const char* const kBad[] = {
      "",                                    // blank
      "a\t1",                                // two fields
      "a 1 2024-01-02 03:04",                // spaces for tabs
      "a\t1\t2024-01-02 03:04\textra",       // four fields
      "\t1\t2024-01-02 03:04",               // no id
      "a\x01z\t1\t2024-01-02 03:04",         // control character in the id
      "a\t\t2024-01-02 03:04",               // no score
      "a\t+1\t2024-01-02 03:04",             // sign
      "a\t 1\t2024-01-02 03:04",             // space
      "a\t1x\t2024-01-02 03:04",             // trailing garbage
      "a\t2147483648\t2024-01-02 03:04",     // beyond 32 bits
      "a\t1\r\t2024-01-02 03:04",            // carriage return inside the line
      "a\t1\t2024-01-02 03:04\r\r",          // two before the newline
      "a\t1\t2024-01-02 03:04\xef\xbb\xbf",  // a byte-order mark that is not at the start
      "a\t1\t2024-1-02 03:04",               // short month
      "a\t1\t2024-13-02 03:04",              // month 13
      "a\t1\t2024-01-00 03:04",              // day 0
      "a\t1\t2024-01-02 24:00",              // hour 24
      "a\t1\t2024-01-02 03:60",              // minute 60
      "a\t1\t2024-01-02T03:04",              // other separator
      "a\t1\t2024-01-02 03:04:05",           // seconds
  };
  // Each line is parsed alone, so one that slips through cannot hide behind the others. The
  // newline is added here, which makes the empty string a blank line that counts as one bad line,
  // not an empty file.
  for (const char* line : kBad) {
    const ParsedLeaderboard parsed = parseLeaderboard(line + std::string("\n"));
    EXPECT_TRUE(parsed.entries.empty()) << '"' << line << '"';
    EXPECT_EQ(parsed.badLineCount, 1) << '"' << line << '"';
  }
}

// What a Windows editor leaves: CRLF line ends and a UTF-8 mark before the first id. Read as
// the game's own file, a mark would have made a board of its own ("\xef\xbb\xbforchard").
TEST(LeaderboardFormat, ReadsOtherEditorsLineEndsAndByteOrderMark) {
  const std::vector<LeaderboardEntry> entries = {{"orchard", 30, "2024-03-05 14:07"},
                                                 {"orchard", 12, "2024-03-04 09:00"}};
  const struct {
    const char* name;
    std::string text;
  } kTexts[] = {
      {"crlf", "orchard\t30\t2024-03-05 14:07\r\norchard\t12\t2024-03-04 09:00\r\n"},
      {"bom", "\xef\xbb\xbforchard\t30\t2024-03-05 14:07\norchard\t12\t2024-03-04 09:00\n"},
      {"bomAndCrlfWithoutLastNewline",
       "\xef\xbb\xbforchard\t30\t2024-03-05 14:07\r\norchard\t12\t2024-03-04 09:00\r"},
  };
  // All three texts must give the same two entries with no bad line, so these leftovers are not
  // treated as damage.
  for (const auto& c : kTexts) {
    const ParsedLeaderboard parsed = parseLeaderboard(c.text);
    EXPECT_EQ(parsed.entries, entries) << c.name;
    EXPECT_EQ(parsed.badLineCount, 0) << c.name;
  }
  // Reading is lenient but writing is not: the formatted text carries neither a carriage return
  // nor the first byte of the mark.
  EXPECT_EQ(formatLeaderboard(entries).find_first_of("\r\xef"), std::string::npos);
}

TEST(LeaderboardFormat, KeepsTheGoodLinesAndNamesTheFirstBadOne) {
  const ParsedLeaderboard parsed = parseLeaderboard(
      "a\t1\t2024-01-02 03:04\n"
      "garbage\n"
      "b\t2\t2024-01-02 03:04\n"
      "\n"
      "c\t3\t2024-01-02 03:04\n");
  // Line numbers start at 1. Of the five lines, 2 and 4 are bad; the blank one adds to the count,
  // but only the first is named with its text.
  EXPECT_EQ(parsed.entries.size(), 3u);
  EXPECT_EQ(parsed.badLineCount, 2);
  EXPECT_EQ(parsed.firstBadLine, 2);
  EXPECT_EQ(parsed.firstBadText, "garbage");
}

TEST(LeaderboardFormat, IdsThatCouldBreakALineAreInvalid) {
  EXPECT_TRUE(isValidLeaderboardId("orchard-total-score"));
  // The limit is 200 bytes inclusive: 200 pass and 201 fail. The delete character 0x7f is refused
  // along with tab and newline.
  EXPECT_TRUE(isValidLeaderboardId(std::string(200, 'x')));
  EXPECT_FALSE(isValidLeaderboardId(""));
  EXPECT_FALSE(isValidLeaderboardId(std::string(201, 'x')));
  EXPECT_FALSE(isValidLeaderboardId("a\tb"));
  EXPECT_FALSE(isValidLeaderboardId("a\nb"));
  EXPECT_FALSE(isValidLeaderboardId("a\x7f"));
}

TEST(LeaderboardFormat, DatesAreLocalTimeToTheMinute) {
  testing::UtcTimeZone utc;
  // This time is 14:07:30 UTC; the seconds are cut off, not rounded, so it gives 14:07.
  EXPECT_EQ(formatLocalDate(1709647650), "2024-03-05 14:07");
  EXPECT_EQ(formatLocalDate(0), "1970-01-01 00:00");
  EXPECT_TRUE(isValidLeaderboardDate(formatLocalDate(std::time(nullptr))));
}

}  // namespace
}  // namespace ro::bridge
