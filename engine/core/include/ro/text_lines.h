// The lines of a saved text file as other editors may have left it: LF or CRLF line ends, and a
// UTF-8 byte-order mark before the first line. Both are taken off, so a file saved by a Windows
// editor reads the same as the one the game wrote (the game itself writes LF and no mark).
#pragma once

#include <string>
#include <string_view>

namespace ro {

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Calls `line(number, text)` for every line, numbered from 1, without its line end; a final line
// without a newline still counts, and an empty text has no lines.
template <typename Visit>
void forEachLine(std::string_view text, Visit&& line) {
  if (text.starts_with(kUtf8ByteOrderMark)) text.remove_prefix(kUtf8ByteOrderMark.size());
  int number = 0;
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    std::string_view current = text.substr(0, newline);
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    if (current.ends_with('\r')) current.remove_suffix(1);
    line(++number, current);
  }
}

// The whole text in the game's own form: the mark taken off, CRLF made LF; for a reader that
// takes a file whole (a replay) rather than line by line.
inline std::string withGameLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  forEachLine(text, [&](int, std::string_view line) {
    out.append(line);
    out.push_back('\n');
  });
  // A last line without its newline stays without one.
  if (!text.empty() && text.back() != '\n' && !out.empty()) out.pop_back();
  return out;
}

}  // namespace ro
