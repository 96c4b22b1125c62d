// The text form of the local leaderboard file: one "ID<TAB>SCORE<TAB>yyyy-mm-dd HH:MM" line per
// entry. Pure functions, so the parser is tested without files.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace ro::bridge {

struct LeaderboardEntry {
  std::string id;  // the configured leaderboard identifier
  int score = 0;
  std::string date;  // local time when the score was first reached, "2024-03-05 14:07"
  bool operator==(const LeaderboardEntry&) const = default;
};

struct ParsedLeaderboard {
  std::vector<LeaderboardEntry> entries;  // in file order
  int badLineCount = 0;
  int firstBadLine = 0;  // counts from 1; 0 when every line was good
  std::string firstBadText;
};

// Non-empty, at most 200 bytes, no control characters (so no tab or newline can break a line).
bool isValidLeaderboardId(std::string_view id);
// Exactly "yyyy-mm-dd HH:MM" with a month, day, hour and minute in range.
bool isValidLeaderboardDate(std::string_view date);

// A good line has three tab-separated fields: a valid id, a decimal score in the 32-bit signed
// range (no sign '+', no spaces) and a valid date; the final line may lack its newline, lines may
// end in CRLF and the text may start with a UTF-8 byte-order mark (ro/text_lines.h). Blank lines,
// a '\r' inside a line and extra fields make a line bad.
ParsedLeaderboard parseLeaderboard(std::string_view text);

// The exact bytes written; parseLeaderboard(formatLeaderboard(e)).entries == e for valid entries.
std::string formatLeaderboard(const std::vector<LeaderboardEntry>& entries);

// `when` in the local time zone as "yyyy-mm-dd HH:MM".
std::string formatLocalDate(std::time_t when);

}  // namespace ro::bridge
