/*
 * Opens fonts under a root folder on first request and keeps them by path, whole point size and
 * outline width, so equal requests share one font.
 */
#include "ro/sdl/font_cache.h"

#include <algorithm>
#include <cmath>

#include "ro/stderr_line.h"

namespace ro::sdl {

FontCache::FontCache(std::filesystem::path assetRoot) : root_(std::move(assetRoot)) {}

// Rounds to whole points, never below 1: 12.4 gives 12, 0.3 gives 1.
int FontCache::pointSize(float size) { return std::max(1, static_cast<int>(std::lround(size))); }

TTF_Font* FontCache::get(std::string_view path, float size, int outline) {
  const int points = pointSize(size);
  outline = std::max(0, outline);
  auto it = fonts_.find(Lookup(path, points, outline));
  if (it != fonts_.end()) return it->second.get();
  const std::filesystem::path file = root_ / path;
  std::error_code ec;
  FontPtr font;
  if (!std::filesystem::is_regular_file(file, ec)) {
    writeStderrLine("cannot load font " + file.string() + ": no such file");
  } else if (font.reset(TTF_OpenFont(file.c_str(), points)); !font) {
    writeStderrLine("cannot load font " + file.string() + ": " + TTF_GetError());
  } else if (outline > 0) {
    TTF_SetFontOutline(font.get(), outline);
  }
  TTF_Font* raw = font.get();
  // Failures are stored too, as null, so a bad file is tried and reported once per key.
  fonts_.emplace(Key(std::string(path), points, outline), std::move(font));
  return raw;
}

}  // namespace ro::sdl
