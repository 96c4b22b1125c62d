// An 800 × 480 picture (or a multiple of it) drawn by SDL's software renderer into a surface: needs
// no video device, so headless runs and tests take screenshots through the same draw-list renderer
// as the window.
#pragma once

#include <SDL2/SDL.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "ro/draw_list.h"
#include "ro/sdl/draw_renderer.h"
#include "ro/sdl/font_cache.h"
#include "ro/sdl/handles.h"

namespace ro::sdl {

class OffscreenCanvas {
 public:
  // Needs an SdlContext (SDL_image, SDL_ttf) for as long as it lives. ok() is false when the
  // surface or the renderer could not be made (out of memory); error() says why.
  // `pixelsPerPoint` > 1 draws the canvas into a picture that many times larger, as a window of
  // that size shows it.
  explicit OffscreenCanvas(std::filesystem::path assetRoot,
                           std::shared_ptr<FontCache> fonts = nullptr, Size canvas = {800, 480},
                           int pixelsPerPoint = 1);

  bool ok() const { return drawer_ != nullptr; }
  const std::string& error() const { return error_; }

  void draw(const DrawList& list);
  // The reason when the file cannot be written.
  std::optional<std::string> savePng(const std::filesystem::path& file) const;

  // Pixel (x, y) with y down from the top row, as the PNG shows it; alpha 0 outside.
  SDL_Color pixel(int x, int y) const;
  SDL_Surface* surface() const { return surface_.get(); }
  DrawListRenderer& drawer() { return *drawer_; }

 private:
  SurfacePtr surface_;
  RendererPtr renderer_;
  std::unique_ptr<DrawListRenderer> drawer_;
  std::string error_;
};

}  // namespace ro::sdl
