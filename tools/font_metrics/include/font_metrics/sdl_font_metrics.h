// Reads a font's layout metrics off the desktop's text engine: SDL_ttf for each glyph's
// bitmap box and the line height, HarfBuzz on FreeType, loaded as SDL_ttf loads it, for the
// hinted advances and the kerning of every pair.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ro/text/font_metrics.h"

namespace font_metrics {

// The point sizes of the game's labels and the characters they may show: capitals, digits and
// a little punctuation. (Lower case is left out: the font joins some of its pairs into one
// glyph, "fi" for one, which a table of pairs cannot hold.)
inline constexpr int kGameLabelSizes[] = {15, 25, 27, 40, 50};
inline constexpr std::u32string_view kLabelCharacters =
    U" !%+-.:/0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Nothing when the font does not open or joins two of the characters into one glyph (told on
// stderr). Needs an SdlContext.
std::optional<ro::text::FontMetrics> measureFontMetrics(const std::filesystem::path& fontFile,
                                                        std::span<const int> pointSizes,
                                                        std::u32string_view characters);

}  // namespace font_metrics
