// Rendered labels: one texture per TextStyle holding the white text over its black outline.
// Bounded: an entry not drawn for a while is dropped, since a score label makes a new text
// every time it changes.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "ro/sdl/font_cache.h"
#include "ro/sdl/handles.h"
#include "ro/services.h"

namespace ro::sdl {

class TextTextureCache {
 public:
  // Entries unused for this many frames are dropped at endFrame().
  static constexpr std::uint64_t kKeepFrames = 120;
  // Above this many entries the least recently drawn go even when they are fresh.
  static constexpr std::size_t kMaxEntries = 256;

  TextTextureCache(SDL_Renderer* renderer, std::shared_ptr<FontCache> fonts);

  // Null for empty text or a font that cannot be opened.
  SDL_Texture* get(const TextStyle& style);
  void endFrame();
  std::size_t size() const { return entries_.size(); }

 private:
  struct StyleHash {
    std::size_t operator()(const TextStyle& s) const;
  };
  struct Entry {
    TexturePtr texture;  // null when the text cannot be rendered, so it is not retried
    std::uint64_t lastUsed = 0;
  };
  TexturePtr render(const TextStyle& style);
  void evictOldest();

  SDL_Renderer* renderer_;
  std::shared_ptr<FontCache> fonts_;
  std::unordered_map<TextStyle, Entry, StyleHash> entries_;
  std::uint64_t frame_ = 0;
};

}  // namespace ro::sdl
