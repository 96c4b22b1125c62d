/*
 * Works out how large a styled text is when drawn, from the font's metrics and without rendering
 * it. The texture cache sizes its canvas by the same function, so a measured text and its picture
 * agree.
 */
#include "ro/sdl/text_measurer.h"

#include <algorithm>

namespace ro::sdl {

std::optional<Size> renderedTextSize(FontCache& fonts, const TextStyle& style) {
  if (style.text.empty()) return std::nullopt;
  TTF_Font* font = fonts.get(style.fontPath, style.fontSize);
  if (!font) return std::nullopt;
  int w = 0, h = 0;
  if (TTF_SizeUTF8(font, style.text.c_str(), &w, &h) != 0 || w <= 0 || h <= 0) {
    return std::nullopt;
  }
  // The outline font's glyphs are the plain ones grown by the width on every side.
  const int grow = 2 * std::max(0, style.outlineWidth);
  // A 40 by 20 text with an outline of 2 becomes 44 by 24.
  return Size{static_cast<float>(w + grow), static_cast<float>(h + grow)};
}

SdlTextMeasurer::SdlTextMeasurer(std::filesystem::path assetRoot)
    : fonts_(std::make_shared<FontCache>(std::move(assetRoot))) {}

SdlTextMeasurer::SdlTextMeasurer(std::shared_ptr<FontCache> fonts) : fonts_(std::move(fonts)) {}

Size SdlTextMeasurer::measure(const TextStyle& style) {
  return renderedTextSize(*fonts_, style).value_or(Size{});
}

}  // namespace ro::sdl
