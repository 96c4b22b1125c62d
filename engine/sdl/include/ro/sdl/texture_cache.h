// One SDL_Texture per image path for one renderer, decoded from assetRoot / path on first use,
// plus the 1 × 1 white texture that solid quads are drawn with. Each texture is made with the
// alpha blend mode and knows whether every pixel of it is opaque, so a drawer may copy it
// unblended at full opacity. On SDL's software renderer the textures are kept in the pixel
// layout of the target, so that a copy needs no conversion of each pixel, and an image drawn in
// a window larger than the canvas gets a copy at the window's scale, stretched as SDL's scaled
// copy stretches it, once instead of in every frame, so that each frame copies it 1:1.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ro/sdl/handles.h"

namespace ro::sdl {

class TextureCache {
 public:
  // `targetFormat` is what the software renderer draws into; unknown: the window's, or the
  // offscreen canvas's ARGB8888 when the renderer has no window.
  TextureCache(SDL_Renderer* renderer, std::filesystem::path assetRoot,
               Uint32 targetFormat = SDL_PIXELFORMAT_UNKNOWN);

  struct Texture {
    SDL_Texture* texture = nullptr;  // null when the image cannot be loaded
    bool opaque = false;             // every pixel has full alpha
    int w = 0, h = 0;                // in pixels
    SDL_FPoint scale{1, 1};          // its pixels per pixel of the image (a scaled copy's scale)
  };
  // The reason a texture is missing goes to stderr once per path.
  Texture lookup(std::string_view path);
  // The image at `scale` window pixels per canvas point, on the software renderer: made on first
  // use from the image's own texture (with its filter), kept while it is drawn (see endFrame).
  // The image's own texture elsewhere, and at a scale of 1.
  Texture lookupScaled(std::string_view path, SDL_FPoint scale);
  // Copies at a window scale not drawn for this many frames are dropped at endFrame(): a resized
  // window leaves none behind.
  static constexpr std::uint64_t kKeepScaledFrames = 120;
  void endFrame();
  // The image's own pixels, while `use` runs, on the software renderer only (null elsewhere):
  // what the rotated sprites are drawn from.
  bool withPixels(SDL_Texture* texture, const std::function<void(SDL_Surface&)>& use) const;
  SDL_Texture* get(std::string_view path) { return lookup(path).texture; }
  // Loads the image now and hands back the reason when it cannot.
  std::optional<std::string> load(std::string_view path);
  // Makes the texture of `path` from a picture already decoded (by the start-up check), so the
  // file is not read again; a path already known keeps its texture.
  void adopt(std::string_view path, SurfacePtr decoded);
  // Loads every listed image up front; the first failure, naming the file.
  std::optional<std::string> preloadAll(std::span<const std::string_view> paths);
  std::optional<std::string> preloadAll(const std::vector<std::string>& paths);

  SDL_Texture* white() const { return white_.get(); }
  // The layout images with alpha are kept in on the software renderer (ARGB8888 elsewhere).
  Uint32 alphaFormat() const {
    return alphaFormat_ != SDL_PIXELFORMAT_UNKNOWN ? alphaFormat_
                                                   : Uint32{SDL_PIXELFORMAT_ARGB8888};
  }
  std::size_t size() const { return textures_.size(); }
  std::size_t scaledCopies() const { return scaledCount_; }
  const std::filesystem::path& assetRoot() const { return root_; }

 private:
  struct Entry {
    TexturePtr texture;
    bool opaque = false;
    int w = 0, h = 0;
    std::string error;  // why the texture is missing
    // The copy at a window scale (software renderer only).
    TexturePtr scaled;
    SDL_FPoint scaledFor{0, 0};
    int scaledW = 0, scaledH = 0;
    std::uint64_t scaledUsed = 0;
  };
  // Transparent lookup, so a draw does not build a string per quad.
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  Entry& entry(std::string_view path);
  // The texture of a decoded image, with the alpha blend mode, in the layout the renderer copies
  // fastest; the decoded picture is let go as soon as it has been converted.
  void makeTexture(SurfacePtr decoded, Entry& into) const;
  void makeScaled(Entry& entry, SDL_FPoint scale) const;
  TexturePtr textureOf(const SDL_Surface& pixels) const;

  SDL_Renderer* renderer_;
  // Software renderer only: the target's layout, for opaque images, and the same with an alpha
  // channel, for the others. Unknown elsewhere: the renderer's own choice is kept.
  Uint32 opaqueFormat_ = SDL_PIXELFORMAT_UNKNOWN;
  Uint32 alphaFormat_ = SDL_PIXELFORMAT_UNKNOWN;
  std::filesystem::path root_;
  TexturePtr white_;
  std::unordered_map<std::string, Entry, Hash, std::equal_to<>> textures_;
  std::uint64_t frame_ = 0;
  std::size_t scaledCount_ = 0;
};

}  // namespace ro::sdl
