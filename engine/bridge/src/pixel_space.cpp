#include "pixel_space.h"

namespace ro::bridge {

PixelSpace::PixelSpace(SDL_Renderer* renderer) : renderer_(renderer) {
  SDL_RenderGetLogicalSize(renderer_, &logicalWidth_, &logicalHeight_);
  SDL_RenderGetScale(renderer_, &scaleX_, &scaleY_);
  SDL_RenderGetViewport(renderer_, &viewport_);
  clipped_ = SDL_RenderIsClipEnabled(renderer_) == SDL_TRUE;
  if (clipped_) SDL_RenderGetClipRect(renderer_, &clip_);
  SDL_GetRenderDrawColor(renderer_, &color_.r, &color_.g, &color_.b, &color_.a);
  SDL_GetRenderDrawBlendMode(renderer_, &blend_);

  // Clearing the logical size also resets the viewport to the whole output and the scale to 1.
  SDL_RenderSetLogicalSize(renderer_, 0, 0);
  SDL_RenderSetScale(renderer_, 1, 1);
  SDL_RenderSetViewport(renderer_, nullptr);
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_GetRendererOutputSize(renderer_, &outputWidth_, &outputHeight_);
  if (SDL_Window* window = SDL_RenderGetWindow(renderer_)) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (w > 0) density_ = static_cast<float>(outputWidth_) / static_cast<float>(w);
  }
}

PixelSpace::~PixelSpace() {
  if (logicalWidth_ > 0 && logicalHeight_ > 0) {
    // Recomputes the letterbox viewport and scale from the current output size.
    SDL_RenderSetLogicalSize(renderer_, logicalWidth_, logicalHeight_);
  } else {
    // The viewport is read and set in scaled units, so the scale goes back first.
    SDL_RenderSetScale(renderer_, scaleX_, scaleY_);
    SDL_RenderSetViewport(renderer_, &viewport_);
  }
  SDL_RenderSetClipRect(renderer_, clipped_ ? &clip_ : nullptr);
  SDL_SetRenderDrawColor(renderer_, color_.r, color_.g, color_.b, color_.a);
  SDL_SetRenderDrawBlendMode(renderer_, blend_);
}

}  // namespace ro::bridge
