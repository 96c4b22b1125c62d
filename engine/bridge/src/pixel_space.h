// While it lives, the renderer draws in output pixels (y down from the top row) over the whole
// output, bars included; on leaving it gives the renderer back the game's logical canvas and
// the draw state it had.
#pragma once

#include <SDL2/SDL.h>

namespace ro::bridge {

class PixelSpace {
 public:
  explicit PixelSpace(SDL_Renderer* renderer);
  ~PixelSpace();
  PixelSpace(const PixelSpace&) = delete;
  PixelSpace& operator=(const PixelSpace&) = delete;

  int width() const { return outputWidth_; }
  int height() const { return outputHeight_; }
  // Output pixels per window point: 2 on a high-DPI display, 1 without a window.
  float density() const { return density_; }

 private:
  SDL_Renderer* renderer_;
  int logicalWidth_ = 0;
  int logicalHeight_ = 0;
  float scaleX_ = 1;
  float scaleY_ = 1;
  SDL_Rect viewport_{};
  bool clipped_ = false;
  SDL_Rect clip_{};
  SDL_Color color_{};
  SDL_BlendMode blend_ = SDL_BLENDMODE_NONE;
  int outputWidth_ = 0;
  int outputHeight_ = 0;
  float density_ = 1;
};

}  // namespace ro::bridge
