/*
 * Converts the leaderboard file's text to entries and back, and checks identifiers and dates.
 * Parsing splits each line at its first two tabs and accepts it only when all three fields pass;
 * bad lines are counted and skipped, so the good ones survive. Formatting does no checks, so
 * callers must pass valid entries if the text is to be read back. The local date is always given
 * in a form the parser accepts.
 */
#include "ro/bridge/leaderboard_format.h"

#include <charconv>

#include "ro/text_lines.h"

namespace ro::bridge {
namespace {

constexpr std::size_t kMaxIdBytes = 200;

// The whole field must be consumed, so "12a" fails, as does a number outside int such as
// 2147483648. A minus sign is accepted.
bool parseScore(std::string_view text, int& score) {
  if (text.empty() || text.front() == '+') return false;
  const char* last = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), last, score);
  return ec == std::errc{} && ptr == last;
}

// Digits at [pos, pos + count) as a number within [low, high].
bool digitsIn(std::string_view text, std::size_t pos, std::size_t count, int low, int high) {
  int value = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return value >= low && value <= high;
}

// A failed line may leave entry.score changed, so the caller uses a fresh entry for each line.
bool parseLine(std::string_view line, LeaderboardEntry& entry) {
  const std::size_t firstTab = line.find('\t');
  if (firstTab == std::string_view::npos) return false;
  const std::size_t secondTab = line.find('\t', firstTab + 1);
  if (secondTab == std::string_view::npos) return false;
  const std::string_view id = line.substr(0, firstTab);
  const std::string_view score = line.substr(firstTab + 1, secondTab - firstTab - 1);
  // Everything after the second tab counts as the date, so a fourth field makes it too long and
  // the line bad.
  const std::string_view date = line.substr(secondTab + 1);
  if (!isValidLeaderboardId(id) || !isValidLeaderboardDate(date)) return false;
  if (!parseScore(score, entry.score)) return false;
  entry.id = id;
  entry.date = date;
  return true;
}

}  // namespace

bool isValidLeaderboardId(std::string_view id) {
  if (id.empty() || id.size() > kMaxIdBytes) return false;
  for (const char c : id) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and fail the test below as
    // control characters.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) return false;
  }
  return true;
}

bool isValidLeaderboardDate(std::string_view date) {
  // yyyy-mm-dd HH:MM
  if (date.size() != 16 || date[4] != '-' || date[7] != '-' || date[10] != ' ' || date[13] != ':') {
    return false;
  }
  // The length test has already passed, so these positions all exist. Each part is checked on its
  // own, without comparing day and month.
  return digitsIn(date, 0, 4, 0, 9999) && digitsIn(date, 5, 2, 1, 12) &&
         digitsIn(date, 8, 2, 1, 31) && digitsIn(date, 11, 2, 0, 23) &&
         digitsIn(date, 14, 2, 0, 59);
}

ParsedLeaderboard parseLeaderboard(std::string_view text) {
  ParsedLeaderboard parsed;
  forEachLine(text, [&](int lineNumber, std::string_view line) {
    LeaderboardEntry entry;
    if (parseLine(line, entry)) {
      parsed.entries.push_back(std::move(entry));
    } else if (parsed.badLineCount++ == 0) {
      // Only the first bad line is recorded, though the condition counts every one.
      parsed.firstBadLine = lineNumber;
      parsed.firstBadText = line;
    }
  });
  return parsed;
}

std::string formatLeaderboard(const std::vector<LeaderboardEntry>& entries) {
  std::string text;
  for (const LeaderboardEntry& entry : entries) {
    text += entry.id;
    text += '\t';
    text += std::to_string(entry.score);
    text += '\t';
    text += entry.date;
    text += '\n';
  }
  return text;
}

std::string formatLocalDate(std::time_t when) {
  std::tm local{};
  // A valid date that sorts before any real one, so the entry can still be saved and read.
  if (localtime_r(&when, &local) == nullptr) return "0000-01-01 00:00";
  char buffer[32];
  const std::size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M", &local);
  // A year beyond 9999 would not fit the format the file accepts.
  if (n != 16) return "9999-12-31 23:59";
  return std::string(buffer, n);
}

}  // namespace ro::bridge
