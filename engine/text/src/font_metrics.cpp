#include "ro/text/font_metrics.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <sstream>
#include <vector>

#include "ro/utf8.h"

namespace ro::text {

namespace {

std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t start = line.find_first_not_of(" \t\r", at);
    if (start == std::string_view::npos) break;
    const std::size_t end = std::min(line.find_first_of(" \t\r", start), line.size());
    out.push_back(line.substr(start, end - start));
    at = end;
  }
  return out;
}

bool toInt(std::string_view word, int& out) {
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
  return ec == std::errc{} && end == word.data() + word.size();
}

}  // namespace

std::filesystem::path metricsPathOf(std::string_view fontPath) {
  return std::filesystem::path(fontPath).replace_extension(".metrics");
}

ParsedMetrics parseFontMetrics(std::string_view text) {
  ParsedMetrics parsed;
  SizeMetrics* current = nullptr;
  int lineNumber = 0;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    ++lineNumber;
    if (const auto hash = line.find('#'); hash != std::string_view::npos) {
      line = line.substr(0, hash);
    }
    const auto w = words(line);
    if (w.empty()) continue;
    auto fail = [&](std::string why) {
      parsed.metrics = {};
      parsed.error = "line " + std::to_string(lineNumber) + ": " + std::move(why);
      return parsed;
    };
    int n[6] = {};
    auto numbers = [&](std::size_t from) {
      for (std::size_t i = from; i < w.size(); ++i) {
        if (!toInt(w[i], n[i - from])) return false;
      }
      return true;
    };
    if (w[0] == "size") {
      if (w.size() != 6 || w[2] != "height" || w[4] != "ascent" || !toInt(w[1], n[0]) ||
          !toInt(w[3], n[1]) || !toInt(w[5], n[2]) || n[0] <= 0) {
        return fail("expected 'size POINTS height PIXELS ascent PIXELS'");
      }
      current = &parsed.metrics.sizes[n[0]];
      current->height = n[1];
      current->ascent = n[2];
    } else if (w[0] == "g") {
      if (w.size() != 7 || !numbers(1) || n[0] < 0) {
        return fail("expected 'g CODE ADVANCE LEFT WIDTH TOP ROWS'");
      }
      if (!current) return fail("a glyph before any 'size'");
      current->glyphs[static_cast<char32_t>(n[0])] = {n[1], n[2], n[3], n[4], n[5]};
    } else if (w[0] == "k") {
      if (w.size() != 4 || !numbers(1) || n[0] < 0 || n[1] < 0) {
        return fail("expected 'k FIRST SECOND ADJUST'");
      }
      if (!current) return fail("a kerning pair before any 'size'");
      current->kerning[{static_cast<char32_t>(n[0]), static_cast<char32_t>(n[1])}] = n[2];
    } else {
      return fail("unknown record '" + std::string(w[0]) + "'");
    }
  }
  return parsed;
}

std::string formatFontMetrics(const FontMetrics& metrics, std::string_view fontName) {
  std::ostringstream out;
  out << "# Layout metrics of " << fontName
      << " as the desktop's text engine sets a line; made by font-metrics, do not edit.\n";
  for (const auto& [points, size] : metrics.sizes) {
    out << "size " << points << " height " << size.height << " ascent " << size.ascent << "\n";
    for (const auto& [code, g] : size.glyphs) {
      out << "g " << static_cast<std::uint32_t>(code) << " " << g.advance << " " << g.left << " "
          << g.width << " " << g.top << " " << g.rows << "\n";
    }
    for (const auto& [pair, adjust] : size.kerning) {
      if (adjust == 0) continue;
      out << "k " << static_cast<std::uint32_t>(pair.first) << " "
          << static_cast<std::uint32_t>(pair.second) << " " << adjust << "\n";
    }
  }
  return out.str();
}

std::optional<Size> layoutLine(const SizeMetrics& size, std::string_view utf8) {
  std::vector<char32_t> codes;
  while (!utf8.empty()) {
    const auto code = popCodePoint(utf8);
    if (!code) return std::nullopt;
    codes.push_back(*code);
  }
  if (codes.empty()) return std::nullopt;
  // The pen moves in 1/64 pixel; each glyph's bitmap starts at the whole pixel below the pen
  // plus its left bearing, and the line spans every bitmap and the pen's end; it is at least
  // the font's height high, and more where a bitmap reaches above the ascent or below.
  std::int64_t pen = 0;
  std::int64_t minX = 0;
  std::int64_t maxX = 0;
  std::int64_t minY = 0;
  std::int64_t maxY = size.height;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const auto glyph = size.glyphs.find(codes[i]);
    if (glyph == size.glyphs.end()) return std::nullopt;
    const std::int64_t at = (pen >> 6) + glyph->second.left;
    minX = std::min(minX, at);
    maxX = std::max(maxX, at + glyph->second.width);
    const std::int64_t down = size.ascent - glyph->second.top;
    minY = std::min(minY, down);
    maxY = std::max(maxY, down + glyph->second.rows);
    pen += glyph->second.advance;
    if (i + 1 < codes.size()) {
      if (const auto kern = size.kerning.find({codes[i], codes[i + 1]});
          kern != size.kerning.end()) {
        pen += kern->second;
      }
    }
  }
  maxX = std::max(maxX, pen >> 6);
  const auto width = static_cast<float>(maxX - minX);
  const auto height = static_cast<float>(maxY - minY);
  if (width <= 0 || height <= 0) return std::nullopt;
  return Size{width, height};
}

}  // namespace ro::text
