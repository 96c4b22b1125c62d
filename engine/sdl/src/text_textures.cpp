/*
 * Turns styled texts into textures and keeps them across frames. get() renders on a miss and
 * stamps the entry with the current frame; endFrame() advances that count, which both the periodic
 * sweep and the eviction from a full cache use to tell old entries from fresh ones.
 */
#include "ro/sdl/text_textures.h"

#include <algorithm>
#include <functional>
#include <string_view>

#include "ro/sdl/text_measurer.h"

namespace ro::sdl {

// Hash only fields that equality compares too, or equal styles could miss each other.
std::size_t TextTextureCache::StyleHash::operator()(const TextStyle& s) const {
  std::size_t h = std::hash<std::string_view>{}(s.text);
  auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
  mix(std::hash<std::string_view>{}(s.fontPath));
  mix(std::hash<float>{}(s.fontSize));
  mix(std::hash<int>{}(s.outlineWidth));
  return h;
}

TextTextureCache::TextTextureCache(SDL_Renderer* renderer, std::shared_ptr<FontCache> fonts)
    : renderer_(renderer), fonts_(std::move(fonts)) {}

// The texture stays the cache's own: a later get() that evicts, or endFrame(), may destroy it.
SDL_Texture* TextTextureCache::get(const TextStyle& style) {
  if (style.text.empty()) return nullptr;
  auto it = entries_.find(style);
  if (it == entries_.end()) {
    if (entries_.size() >= kMaxEntries) evictOldest();
    // A failed render is stored as null too, so a style that cannot be drawn is not tried again on
    // each call.
    it = entries_.emplace(style, Entry{render(style), 0}).first;
  }
  it->second.lastUsed = frame_;
  return it->second.texture.get();
}

TexturePtr TextTextureCache::render(const TextStyle& style) {
  const auto size = renderedTextSize(*fonts_, style);
  TTF_Font* plain = fonts_->get(style.fontPath, style.fontSize);
  if (!size || !plain) return nullptr;
  const int outline = std::max(0, style.outlineWidth);
  SurfacePtr canvas(SDL_CreateRGBSurfaceWithFormat(
      0, static_cast<int>(size->w), static_cast<int>(size->h), 32, SDL_PIXELFORMAT_ARGB8888));
  if (!canvas) return nullptr;
  SDL_FillRect(canvas.get(), nullptr, SDL_MapRGBA(canvas->format, 0, 0, 0, 0));
  if (outline > 0) {
    if (TTF_Font* outlined = fonts_->get(style.fontPath, style.fontSize, outline)) {
      SurfacePtr black(TTF_RenderUTF8_Blended(outlined, style.text.c_str(), {0, 0, 0, 255}));
      if (black) {
        SDL_SetSurfaceBlendMode(black.get(), SDL_BLENDMODE_NONE);
        SDL_BlitSurface(black.get(), nullptr, canvas.get(), nullptr);
      }
    }
  }
  SurfacePtr white(TTF_RenderUTF8_Blended(plain, style.text.c_str(), {255, 255, 255, 255}));
  if (!white) return nullptr;
  SDL_SetSurfaceBlendMode(white.get(), SDL_BLENDMODE_BLEND);
  // With an outline of 2 the canvas is 4 wider and higher than the white text, which starts at (2,
  // 2) to sit centred over the black.
  SDL_Rect at{outline, outline, white->w, white->h};
  SDL_BlitSurface(white.get(), nullptr, canvas.get(), &at);
  TexturePtr texture(SDL_CreateTextureFromSurface(renderer_, canvas.get()));
  if (texture) SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
  return texture;
}

void TextTextureCache::endFrame() {
  ++frame_;
  if (frame_ % 30 != 0) return;  // a sweep twice a second is plenty
  // Sweeping on every 30th frame lets an entry overstay kKeepFrames by at most 30 frames.
  std::erase_if(entries_,
                [this](const auto& kv) { return frame_ - kv.second.lastUsed > kKeepFrames; });
}

void TextTextureCache::evictOldest() {
  auto oldest = std::min_element(
      entries_.begin(), entries_.end(),
      [](const auto& a, const auto& b) { return a.second.lastUsed < b.second.lastUsed; });
  if (oldest != entries_.end()) entries_.erase(oldest);
}

}  // namespace ro::sdl
