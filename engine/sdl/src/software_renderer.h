// Whether a renderer is SDL's software one, whose blits and pixel layouts the drawing paths are
// tuned for.
#pragma once

#include <SDL2/SDL.h>

namespace ro::sdl {

inline bool isSoftwareRenderer(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

}  // namespace ro::sdl
