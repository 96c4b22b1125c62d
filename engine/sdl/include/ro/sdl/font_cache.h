// Open fonts, one TTF_Font per (path, size, outline). TTF_SetFontOutline flushes the glyph
// cache, so an outline is never switched on a shared font: each width gets its own object.
#pragma once

#include <SDL2/SDL_ttf.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include "ro/sdl/handles.h"

namespace ro::sdl {

class FontCache {
 public:
  // Needs SDL_ttf started (an SdlContext) for as long as it lives.
  explicit FontCache(std::filesystem::path assetRoot);

  // Null when the file cannot be opened; the reason goes to stderr once per font.
  TTF_Font* get(std::string_view path, float size, int outline = 0);
  std::size_t size() const { return fonts_.size(); }
  const std::filesystem::path& assetRoot() const { return root_; }

  // TTF point sizes are whole numbers; canvas points map to them one to one.
  static int pointSize(float size);

 private:
  using Key = std::tuple<std::string, int, int>;
  using Lookup = std::tuple<std::string_view, int, int>;
  // Compares keys and lookups as views, so finding a font makes no string.
  struct KeyLess {
    using is_transparent = void;
    template <typename A, typename B>
    bool operator()(const A& a, const B& b) const {
      return Lookup(std::get<0>(a), std::get<1>(a), std::get<2>(a)) <
             Lookup(std::get<0>(b), std::get<1>(b), std::get<2>(b));
    }
  };
  std::filesystem::path root_;
  std::map<Key, FontPtr, KeyLess> fonts_;
};

}  // namespace ro::sdl
