// A font's layout metrics at the point sizes the game uses, as the desktop's text engine
// (FreeType hinting, HarfBuzz kerning, SDL_ttf's box) lays a line out, so a platform without
// that engine sizes a label to the same pixel.
//
// The table is a text file beside the font ("Fonts/Ponderosa.metrics" for
// "Fonts/Ponderosa.ttf"), one record a line, '#' starting a comment:
//   size POINTS height PIXELS ascent PIXELS   starts the records of one point size
//   g CODE ADVANCE LEFT WIDTH TOP ROWS        a character: advance in 1/64 pixel, its bitmap's
//                                             left, width, top above the baseline and rows
//   k FIRST SECOND ADJUST          kerning of a pair, in 1/64 pixel (pairs not named: none)
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "ro/geometry.h"

namespace ro::text {

struct GlyphMetrics {
  int advance = 0;  // 26.6 fixed point
  int left = 0;     // whole pixels from the pen
  int width = 0;    // whole pixels
  int top = 0;      // whole pixels above the baseline
  int rows = 0;     // whole pixels
  bool operator==(const GlyphMetrics&) const = default;
};

struct SizeMetrics {
  int height = 0;
  int ascent = 0;
  std::map<char32_t, GlyphMetrics> glyphs;
  std::map<std::pair<char32_t, char32_t>, int> kerning;  // 26.6
  bool operator==(const SizeMetrics&) const = default;
};

struct FontMetrics {
  std::map<int, SizeMetrics> sizes;  // by point size
  bool operator==(const FontMetrics&) const = default;
};

// Where the table of a font file lives: the font's path with ".metrics" for its extension.
std::filesystem::path metricsPathOf(std::string_view fontPath);

struct ParsedMetrics {
  FontMetrics metrics;
  std::optional<std::string> error;  // "line 12: ..." for the first bad line
};
ParsedMetrics parseFontMetrics(std::string_view text);
std::string formatFontMetrics(const FontMetrics& metrics, std::string_view fontName);

// The size of one line of text, or nothing when the table lacks its point size or one of its
// characters (the text is UTF-8).
std::optional<Size> layoutLine(const SizeMetrics& size, std::string_view utf8);

}  // namespace ro::text
