// Small images drawn turned, as upright copies on SDL's software renderer: for each image at a
// size in window pixels, the image turned by each of kTurns steps of a full turn, drawn once by
// the renderer's own triangle filler and cut to the pixels it covers, on a strip of its own,
// from which a turned sprite is copied upright at the step nearest its angle. Copying a
// rectangle is several times faster than filling two turned triangles pixel by pixel, and a
// clear's shower turns 700 flakes at once. The picture is the same but for the angle, which is
// at most half a step (2.8°) off.
#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "ro/sdl/handles.h"
#include "ro/sdl/texture_cache.h"

namespace ro::sdl {

class RotatedSprites {
 public:
  static constexpr int kTurns = 64;
  // What may be drawn this way: images this small, turned sprites this large in window pixels.
  static constexpr int kLargestImage = 64;
  static constexpr float kLargestSprite = 128;
  // Sprites not drawn for this many frames are dropped at endFrame(); at most this many kept.
  static constexpr std::uint64_t kKeepFrames = 120;
  static constexpr std::size_t kMostSprites = 64;
  // A sprite is made for a size seen in two frames running (or twice in one): a sprite whose
  // size changes every frame (a zoom) would otherwise make one a frame, each drawn for nothing.

  // `images` gives the images' pixels (TextureCache::withPixels): the software renderer's only.
  RotatedSprites(SDL_Renderer* renderer, const TextureCache& images);

  // An upright copy that draws the quad with corners `px` (window pixels, y down, corner 1 along
  // the image's width from corner 0, corner 3 along its height); v of the image's top row 0, or 1
  // when `flipY`: the strip it is on, the part of the strip, and where it goes in window pixels.
  // Empty rectangles where the turned image covers no pixel.
  struct Copy {
    SDL_Texture* strip = nullptr;
    SDL_Rect from;
    SDL_Rect at;
    SDL_Color* modulation = nullptr;  // the strip's colour and alpha modulation, as last set
  };
  std::optional<Copy> copyFor(const TextureCache::Texture& image, const SDL_FPoint (&px)[4],
                              bool flipY);
  void endFrame();
  std::size_t sprites() const { return sprites_.size(); }

 private:
  // An image at one size (quarter pixels), mirrored or not, flipped or not.
  using Key = std::tuple<SDL_Texture*, int, int, bool, bool>;
  struct Cell {
    SDL_Rect onStrip{0, 0, 0, 0};
    SDL_Point fromCentre{0, 0};  // the cell's top-left corner from the turned image's centre
  };
  struct Sprite {
    TexturePtr strip;
    std::array<Cell, kTurns> cells{};
    std::uint64_t lastUsed = 0;
    SDL_Color modulation{255, 255, 255, 255};  // as a texture is made
  };
  bool make(const TextureCache::Texture& image, const Key& key, Sprite& sprite) const;
  // Makes room for one more; false when every sprite is drawn in this frame.
  bool makeRoom();

  SDL_Renderer* renderer_;
  const TextureCache& images_;
  // Looked through in a row: the keys lie together, the sprites (1.5 KB of cells each) apart.
  std::vector<std::pair<Key, std::unique_ptr<Sprite>>> sprites_;
  std::map<Key, std::uint64_t> seen_;  // sizes without a sprite: the frame they were first seen
  std::uint64_t frame_ = 0;
};

}  // namespace ro::sdl
