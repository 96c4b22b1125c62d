/*
 * Decodes UTF-8 strictly, one code point at a time, from the front of a view. The other two
 * functions loop over that decoder: one turns its first failure into a byte offset, the other
 * rewrites control characters and undecodable bytes as visible hex escapes.
 */
#include "ro/utf8.h"

#include <cstdio>

namespace ro {

// The view moves only on success, so after a failure the caller still finds the bad sequence at
// its front.
std::optional<char32_t> popCodePoint(std::string_view& text) {
  if (text.empty()) return std::nullopt;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t extra = 0;
  char32_t code = 0;
  char32_t least = 0;  // the smallest code point its length may carry: below is overlong
  if (lead < 0x80) {
    text.remove_prefix(1);
    return lead;
  } else if ((lead & 0xe0) == 0xc0) {
    extra = 1, code = lead & 0x1f, least = 0x80;
  } else if ((lead & 0xf0) == 0xe0) {
    extra = 2, code = lead & 0x0f, least = 0x800;
  } else if ((lead & 0xf8) == 0xf0) {
    extra = 3, code = lead & 0x07, least = 0x10000;
  } else {
    return std::nullopt;
  }
  if (text.size() < extra + 1) return std::nullopt;
  for (std::size_t i = 1; i <= extra; ++i) {
    if ((byte(i) & 0xc0) != 0x80) return std::nullopt;
    // Six bits per continuation byte: c3 a9 starts as 3 and becomes 0xc0 | 0x29 = 0xe9.
    code = (code << 6) | (byte(i) & 0x3f);
  }
  if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return std::nullopt;
  text.remove_prefix(extra + 1);
  return code;
}

std::optional<std::size_t> firstBadUtf8(std::string_view text) {
  const std::size_t size = text.size();
  while (!text.empty()) {
    // What is left starts at the bad sequence: "ab" followed by ff gives 3 - 1 = 2.
    if (!popCodePoint(text)) return size - text.size();
  }
  return std::nullopt;
}

std::string shownText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  auto escape = [&](unsigned char c) {
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
    out.append(escaped);
  };
  while (!text.empty()) {
    std::string_view rest = text;
    const std::optional<char32_t> code = popCodePoint(rest);
    if (!code) {
      escape(static_cast<unsigned char>(text.front()));
      // Dropping a single byte lets a valid character right after a broken sequence still be
      // decoded.
      text.remove_prefix(1);
      continue;
    }
    const bool control = *code < 0x20 || (*code >= 0x7f && *code < 0xa0);
    if (control) {
      // A C1 control is two bytes in UTF-8; both are shown.
      for (const char c : text.substr(0, text.size() - rest.size())) {
        escape(static_cast<unsigned char>(c));
      }
    } else {
      out.append(text.substr(0, text.size() - rest.size()));
    }
    text = rest;
  }
  return out;
}

}  // namespace ro
