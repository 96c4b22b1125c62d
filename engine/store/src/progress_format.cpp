/*
 * Converts progress values to KEY=VALUE lines and back, and makes arbitrary text fit to show on
 * one line. Parsing does not stop at a bad line: good lines fill the values, the others are
 * collected with their numbers.
 */
#include "ro/progress_format.h"

#include <charconv>
#include <cstdio>

#include "ro/text_lines.h"

namespace ro {
namespace {

bool isKeyStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isKeyChar(char c) { return isKeyStart(c) || (c >= '0' && c <= '9'); }

// from_chars rejects '+' and whitespace, so little beyond what formatProgress writes gets in
// (leading zeros do, and are harmless).
bool parseValue(std::string_view text, int& value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The whole text must be used up, so "12x" fails, as does a number too large for an int.
  return ec == std::errc{} && ptr == end;
}

}  // namespace

bool isValidKey(std::string_view key) {
  if (key.empty() || !isKeyStart(key.front())) return false;
  for (char c : key) {
    if (!isKeyChar(c)) return false;
  }
  return true;
}

ParsedProgress parseProgress(std::string_view text) {
  ParsedProgress result;
  forEachLine(text, [&](int lineNumber, std::string_view line) {
    const std::size_t eq = line.find('=');
    int value = 0;
    if (eq != std::string_view::npos && isValidKey(line.substr(0, eq)) &&
        parseValue(line.substr(eq + 1), value)) {
      // When a key appears twice, the later line wins.
      result.values.insert_or_assign(std::string(line.substr(0, eq)), value);
    } else {
      result.badLines.push_back({lineNumber, std::string(line)});
    }
  });
  return result;
}

std::string formatProgress(const ProgressValues& values) {
  std::string out;
  out.reserve(values.size() * 24);
  // Room for the longest int, -2147483648 with 11 characters, so to_chars cannot run out of space
  // here.
  char digits[16];
  for (const auto& [key, value] : values) {
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    out.append(key).push_back('=');
    out.append(digits, end).push_back('\n');
  }
  return out;
}

std::string printableLine(std::string_view text, std::size_t maxShown) {
  std::string out;
  for (std::size_t i = 0; i < text.size() && i < maxShown; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The backslash is escaped as well, so a literal "\x0a" in the text cannot be mistaken for an
    // escaped newline.
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      out.push_back(static_cast<char>(c));
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out.append(escaped);
    }
  }
  if (text.size() > maxShown) out.append("...");
  return out;
}

}  // namespace ro
