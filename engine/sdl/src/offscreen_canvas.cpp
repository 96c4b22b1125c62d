/*
 * Draws lists into a surface in memory through SDL's software renderer and gives the result back
 * as a PNG or as single pixels. The constructor builds surface, renderer and drawer in that order,
 * stopping at the first failure with its reason in error_. savePng and pixel then read the surface
 * directly.
 */
#include "ro/sdl/offscreen_canvas.h"

#include <algorithm>

#include "ro/sdl/png_file.h"

namespace ro::sdl {

OffscreenCanvas::OffscreenCanvas(std::filesystem::path assetRoot, std::shared_ptr<FontCache> fonts,
                                 Size canvas, int pixelsPerPoint) {
  const int scale = std::max(1, pixelsPerPoint);
  surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(canvas.w) * scale,
                                                static_cast<int>(canvas.h) * scale, 32,
                                                SDL_PIXELFORMAT_ARGB8888));
  if (!surface_) {
    error_ = std::string("cannot make the offscreen canvas: ") + SDL_GetError();
    return;
  }
  renderer_.reset(SDL_CreateSoftwareRenderer(surface_.get()));
  if (!renderer_) {
    error_ = std::string("cannot make the software renderer: ") + SDL_GetError();
    return;
  }
  // Lists keep using canvas units and SDL scales them: 320 by 180 at scale 2 fills 640 by 360
  // pixels.
  if (scale > 1) {
    SDL_RenderSetLogicalSize(renderer_.get(), static_cast<int>(canvas.w),
                             static_cast<int>(canvas.h));
  }
  drawer_ = std::make_unique<DrawListRenderer>(renderer_.get(), std::move(assetRoot),
                                               std::move(fonts), canvas);
}

void OffscreenCanvas::draw(const DrawList& list) {
  // drawer_ is made last, so having it means the renderer exists too.
  if (!drawer_) return;
  drawer_->draw(list);
  // The software renderer queues commands; the surface holds the picture only after a flush.
  SDL_RenderFlush(renderer_.get());
}

std::optional<std::string> OffscreenCanvas::savePng(const std::filesystem::path& file) const {
  if (!surface_) return error_;
  if (auto reason = sdl::savePng(surface_.get(), file)) return cannotWriteScreenshot(file, *reason);
  return std::nullopt;
}

SDL_Color OffscreenCanvas::pixel(int x, int y) const {
  // Coordinates count surface pixels, after scaling; outside them the answer is transparent black.
  if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return {0, 0, 0, 0};
  // pitch is in bytes and may exceed w * 4.
  const auto* row = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
  Uint32 value;
  SDL_memcpy(&value, row + x * 4, 4);
  SDL_Color c;
  SDL_GetRGBA(value, surface_->format, &c.r, &c.g, &c.b, &c.a);
  return c;
}

}  // namespace ro::sdl
