// The least a program can do to show a first frame the way the game does: SDL's video, a window
// of the game's size and flags, the renderer the game would pick, one clear and one present.
// The start-up bench times it beside the game, so the game's figure carries its own floor; like
// the game's window loop it writes one byte to RO_FIRST_PRESENT_FD after the present.
//
// With --picture it also draws one blended canvas-sized texture before the present: the floor of
// any first frame that shows an image, since the driver sets up its texture drawing (on llvmpipe
// it compiles the shader then) only when a texture is first drawn.
#include <SDL2/SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  const bool picture = argc > 1 && std::strcmp(argv[1], "--picture") == 0;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "first_present: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window =
      SDL_CreateWindow("first present", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 800, 480,
                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    std::fprintf(stderr, "first_present: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  // The same order of tries as the game's window.
  constexpr Uint32 kTries[] = {SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC,
                               SDL_RENDERER_ACCELERATED, SDL_RENDERER_SOFTWARE};
  SDL_Renderer* renderer = nullptr;
  for (Uint32 flags : kTries) {
    if ((renderer = SDL_CreateRenderer(window, -1, flags))) break;
  }
  if (!renderer) {
    std::fprintf(stderr, "first_present: %s\n", SDL_GetError());
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 1;
  }
  SDL_RenderSetLogicalSize(renderer, 800, 480);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  if (picture) {
    SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormat(0, 800, 480, 32, SDL_PIXELFORMAT_ARGB8888);
    if (pixels) SDL_FillRect(pixels, nullptr, SDL_MapRGBA(pixels->format, 240, 160, 60, 255));
    SDL_Texture* texture = pixels ? SDL_CreateTextureFromSurface(renderer, pixels) : nullptr;
    SDL_FreeSurface(pixels);
    if (!texture) {
      std::fprintf(stderr, "first_present: %s\n", SDL_GetError());
      return 1;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
  }
  SDL_RenderPresent(renderer);
  if (const char* fd = std::getenv("RO_FIRST_PRESENT_FD")) {
    const char mark = '\n';
    (void)!::write(std::atoi(fd), &mark, 1);
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
