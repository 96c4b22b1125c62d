// The text form of the progress file: one KEY=VALUE line per key, keys sorted.
// Pure functions, so the parser can be tested and fuzzed without touching files.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ro {

using ProgressValues = std::map<std::string, int, std::less<>>;

// A line that was not a valid KEY=VALUE; `lineNumber` counts from 1.
struct BadLine {
  int lineNumber = 0;
  std::string text;
  bool operator==(const BadLine&) const = default;
};

struct ParsedProgress {
  ProgressValues values;
  std::vector<BadLine> badLines;
};

// Keys are ASCII identifiers: a letter or '_', then letters, digits or '_'.
bool isValidKey(std::string_view key);

// Every line must be KEY=DECIMAL with the value in the 32-bit signed range; the final line may
// lack its newline, lines may end in CRLF and the text may start with a UTF-8 byte-order mark
// (ro/text_lines.h). Anything else (blank lines, spaces, a '\r' inside a line, '+', bytes outside
// ASCII) is a bad line. When a key repeats, the later line wins.
ParsedProgress parseProgress(std::string_view text);

// The exact bytes the store writes; parseProgress(formatProgress(v)).values == v for valid keys.
std::string formatProgress(const ProgressValues& values);

// A bad line made safe to print: non-printable bytes escaped as \xNN, long lines shortened to
// `maxShown` bytes and "...".
std::string printableLine(std::string_view text, std::size_t maxShown = 40);

}  // namespace ro
