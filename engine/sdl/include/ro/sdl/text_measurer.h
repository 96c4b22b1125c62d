// Sizes label text as SDL_ttf renders it, outline included: text with an outline of width w is
// 2w wider and taller than without. Needs only SDL_ttf, no window or renderer.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "ro/sdl/font_cache.h"
#include "ro/services.h"

namespace ro::sdl {

class SdlTextMeasurer : public ro::TextMeasurer {
 public:
  // Opens its own fonts under assetRoot.
  explicit SdlTextMeasurer(std::filesystem::path assetRoot);
  // Shares fonts with a renderer's text textures.
  explicit SdlTextMeasurer(std::shared_ptr<FontCache> fonts);

  // Zero for empty text or a font that cannot be opened.
  Size measure(const TextStyle& style) override;
  const std::shared_ptr<FontCache>& fonts() const { return fonts_; }

 private:
  std::shared_ptr<FontCache> fonts_;
};

// The size of the text drawn in white over its outline, in whole pixels; nothing when empty.
std::optional<Size> renderedTextSize(FontCache& fonts, const TextStyle& style);

}  // namespace ro::sdl
