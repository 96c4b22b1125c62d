// Draws a ro::DrawList on an SDL_Renderer whose (logical) size is the canvas. Quads are turned
// into triangles on the CPU and submitted with one SDL_RenderGeometry call per run of quads
// that share a texture and a blend mode; the software renderer would otherwise rotozoom every
// rotated sprite. Each quad is split so that SDL's software renderer sees an upright one as a
// rectangle and blits it (see quad_triangles.h), and opaque images at full opacity are copied
// unblended: without a GPU these are what keep a frame of the game within a display refresh.
#pragma once

#include <SDL2/SDL.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "ro/draw_list.h"
#include "ro/sdl/font_cache.h"
#include "ro/sdl/text_textures.h"
#include "ro/sdl/texture_cache.h"

namespace ro::sdl {

struct DrawStats {
  std::size_t quads = 0;      // submitted
  std::size_t unblended = 0;  // of them, opaque at full opacity and drawn without blending
  std::size_t skipped = 0;    // invisible, degenerate, off the canvas or without a texture
  std::size_t batches = 0;    // SDL_RenderGeometry calls
  std::size_t pictures = 0;   // parts drawn on a picture of their own and laid over the frame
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
  // its generic triangle filler: the picture the fast paths must keep, to within the one-pixel
  // shifts of an edge that a blit's rounding makes.
  void setFastPaths(bool on) { fastPaths_ = on; }
  const DrawStats& lastStats() const { return stats_; }

  SDL_Renderer* renderer() const { return renderer_; }
  TextureCache& textures() { return textures_; }
  TextTextureCache& texts() { return texts_; }
  const std::shared_ptr<FontCache>& fonts() const { return fonts_; }
  Size canvas() const { return canvas_; }

 private:
  TextureCache::Texture textureOf(const DrawQuad& quad);
  void append(const DrawQuad& quad, Uint8 alpha, const TextureCache::Texture& texture);
  void flush();
  // A picture of the list (see DrawPicture) is drawn on `picture_`, at the frame's own pixel
  // scale so a blend in a large window stays sharp, and then laid over the frame.
  void beginPicture(const DrawPicture& picture, Color3 clearColor);
  void endPicture();

  SDL_Renderer* renderer_;
  std::shared_ptr<FontCache> fonts_;
  TextureCache textures_;
  TextTextureCache texts_;
  Size canvas_;
  bool batching_ = true;
  bool fastPaths_ = true;
  bool software_ = false;        // SDL's software renderer
  SDL_FPoint pixelScale_{1, 1};  // window pixels per canvas point
  DrawStats stats_;

  SDL_Texture* batchTexture_ = nullptr;
  SDL_BlendMode batchBlend_ = SDL_BLENDMODE_BLEND;
  std::vector<SDL_Vertex> vertices_;  // kept between frames: no allocation in steady state
  std::vector<int> indices_;
  const Image* lastImage_ = nullptr;  // consecutive sprites of one image skip the lookup
  TextureCache::Texture lastImageTexture_;

  TexturePtr picture_;  // kept between frames, remade when the window's pixel size changes
  int pictureW_ = 0, pictureH_ = 0;
  bool inPicture_ = false;
  float pictureOpacity_ = 1;
  // Where the renderer cannot draw into a texture, a picture's quads draw straight onto the
  // frame at its opacity: a blend of the quads rather than of the pictures, but a blend.
  float fallbackAlpha_ = 1;
};

}  // namespace ro::sdl
