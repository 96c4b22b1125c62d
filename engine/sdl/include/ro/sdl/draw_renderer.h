// Draws a ro::DrawList on an SDL_Renderer whose (logical) size is the canvas. Quads are turned
// into triangles on the CPU and submitted with one SDL_RenderGeometry call per run of quads
// that share a texture and a blend mode; the software renderer would otherwise rotozoom every
// rotated sprite. Each quad is split so that SDL's software renderer sees an upright one as a
// rectangle and blits it (see quad_triangles.h), and opaque images at full opacity are copied
// unblended. In a window larger than the canvas an upright image at its own size is copied 1:1
// from its copy at the window's scale (TextureCache::lookupScaled), and a small turned image is
// copied upright from a strip of it turned beforehand (rotated_sprites.h). Without a GPU these
// are what keep a frame of the game within a display refresh, at 2400 × 1440 too.
#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "ro/draw_list.h"
#include "ro/sdl/font_cache.h"
#include "ro/sdl/rotated_sprites.h"
#include "ro/sdl/text_textures.h"
#include "ro/sdl/texture_cache.h"

namespace ro::sdl {

struct DrawStats {
  std::size_t quads = 0;         // submitted
  std::size_t unblended = 0;     // of them, opaque at full opacity and drawn without blending
  std::size_t skipped = 0;       // invisible, degenerate, off the canvas or without a texture
  std::size_t batches = 0;       // SDL_RenderGeometry calls
  std::size_t pictures = 0;      // parts drawn on a picture of their own and laid over the frame
  std::size_t turnedCopies = 0;  // turned quads copied upright from a rotated sprite's atlas
};

class DrawListRenderer {
 public:
  // `targetFormat`: see TextureCache.
  DrawListRenderer(SDL_Renderer* renderer, std::filesystem::path assetRoot,
                   std::shared_ptr<FontCache> fonts, Size canvas = {800, 480},
                   Uint32 targetFormat = SDL_PIXELFORMAT_UNKNOWN);

  // Clears to the list's colour and draws every quad in order; the caller presents.
  void draw(const DrawList& list);
  // Draws the quads over what is there, without clearing and without ending a frame.
  void drawQuads(const DrawList& list);

  // Off: one geometry call per quad, the reference the batched path must match.
  void setBatching(bool on) { batching_ = on; }
  // Off: every quad blended and split along the same diagonal, so that SDL draws each through
  // its generic triangle filler, from the images at their own size: the picture the fast paths
  // must keep, to within the one-pixel shifts of an edge that a blit's rounding makes.
  void setFastPaths(bool on) { fastPaths_ = on; }
  // Off: turned sprites are filled as triangles even where the fast paths are on, for the
  // exact angle (see rotated_sprites.h).
  void setTurnedCopies(bool on) { turnedCopies_ = on; }
  // Off: in a window larger than the canvas, images are stretched by SDL in every frame instead
  // of copied from their copy at the window's scale (TextureCache::lookupScaled): the picture
  // those copies must keep.
  void setScaledCopies(bool on) { scaledCopies_ = on; }
  const DrawStats& lastStats() const { return stats_; }

  SDL_Renderer* renderer() const { return renderer_; }
  TextureCache& textures() { return textures_; }
  TextTextureCache& texts() { return texts_; }
  const RotatedSprites& turnedSprites() const { return turned_; }
  const std::shared_ptr<FontCache>& fonts() const { return fonts_; }
  Size canvas() const { return canvas_; }

 private:
  TextureCache::Texture textureOf(const DrawQuad& quad);
  struct ImageTextures;
  ImageTextures& texturesOf(const Image& image);
  void append(const DrawQuad& quad, Uint8 alpha, const TextureCache::Texture& texture);
  // A turned image on the software renderer, as an upright copy of its rotated sprite.
  std::optional<RotatedSprites::Copy> turnedCopyOf(const DrawQuad& quad);
  void drawCopy(const RotatedSprites::Copy& copy, const DrawQuad& quad, Uint8 alpha);
  void flush();
  // A picture of the list (see DrawPicture) is drawn on `picture_`, at the frame's own pixel
  // scale so a blend in a large window stays sharp, and then laid over the frame.
  void beginPicture(const DrawPicture& picture, Color3 clearColor);
  void endPicture();

  SDL_Renderer* renderer_;
  std::shared_ptr<FontCache> fonts_;
  TextureCache textures_;
  TextTextureCache texts_;
  RotatedSprites turned_;
  Size canvas_;
  bool batching_ = true;
  bool fastPaths_ = true;
  bool turnedCopies_ = true;
  bool scaledCopies_ = true;
  bool software_ = false;        // SDL's software renderer
  SDL_FPoint pixelScale_{1, 1};  // window pixels per canvas point
  SDL_FPoint pointsPerPixel_{1, 1};
  DrawStats stats_;

  SDL_Texture* batchTexture_ = nullptr;
  SDL_BlendMode batchBlend_ = SDL_BLENDMODE_BLEND;
  std::vector<SDL_Vertex> vertices_;  // kept between frames: no allocation in steady state
  std::vector<int> indices_;
  // The textures of the images met in this list, by the image's address: a frame draws few
  // images many times (a shower's flakes take turns between two), and a lookup by path hashes it.
  struct ImageTextures {
    const Image* image = nullptr;
    TextureCache::Texture own;                          // at the image's own size
    std::optional<TextureCache::Texture> atScale = {};  // its copy at the window's scale
  };
  static constexpr std::size_t kImageSlots = 64;
  std::array<ImageTextures, kImageSlots> images_{};
  ImageTextures* lastImage_ = nullptr;  // of the quad drawn last

  TexturePtr picture_;  // kept between frames, remade when the window's pixel size changes
  int pictureW_ = 0, pictureH_ = 0;
  bool inPicture_ = false;
  float pictureOpacity_ = 1;
  // Where the renderer cannot draw into a texture, a picture's quads draw straight onto the
  // frame at its opacity: a blend of the quads rather than of the pictures, but a blend.
  float fallbackAlpha_ = 1;
};

}  // namespace ro::sdl
