#include "draw_target.h"

#include <cstdio>
#include <string_view>

namespace ro::bench {

void DrawTarget::finish() const {
  if (window) {
    // Reading one pixel waits for the GPU, so the frame is drawn and not just queued.
    Uint32 pixel = 0;
    const SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(renderer.get(), &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    SDL_RenderPresent(renderer.get());
  } else {
    // SDL queues draw calls; for the software renderer this flush carries them out on the calling
    // thread, so the pixels are written when it returns.
    SDL_RenderFlush(renderer.get());
  }
}

std::unique_ptr<DrawTarget> softwareTarget() {
  auto t = std::make_unique<DrawTarget>();
  t->name = "software";
  t->surface.reset(SDL_CreateRGBSurfaceWithFormat(0, 800, 480, 32, SDL_PIXELFORMAT_ARGB8888));
  // The renderer draws into the surface without owning it, so the surface has to outlive it.
  t->renderer.reset(SDL_CreateSoftwareRenderer(t->surface.get()));
  return t->renderer ? std::move(t) : nullptr;
}

std::unique_ptr<DrawTarget> windowTarget(WindowRenderer kind, int w, int h) {
  auto t = std::make_unique<DrawTarget>();
  t->window.reset(SDL_CreateWindow("draw bench", 0, 0, w, h, SDL_WINDOW_ALLOW_HIGHDPI));
  if (!t->window) {
    std::printf("no window: %s\n", SDL_GetError());
    return nullptr;
  }
  const bool software = kind == WindowRenderer::Software;
  // As the game's window does (sdl_window.cpp): a software window shows its own surface, the
  // path a machine without a working OpenGL takes, unless SDL_FRAMEBUFFER_ACCELERATION says.
  if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  t->renderer.reset(SDL_CreateRenderer(
      t->window.get(), -1, software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED));
  if (!t->renderer) {
    std::printf("no %s renderer with video driver %s: %s\n", software ? "software" : "accelerated",
                SDL_GetCurrentVideoDriver(), SDL_GetError());
    return nullptr;
  }
  SDL_RenderSetLogicalSize(t->renderer.get(), 800, 480);
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(t->renderer.get(), &info);
  t->name =
      std::string(SDL_GetCurrentVideoDriver()) + "-" + info.name + (software ? " window" : "");
  // Which OpenGL does the drawing: a GPU's, or Mesa's llvmpipe on the processor.
  using GetString = const unsigned char* (*)(unsigned);
  constexpr unsigned kGlRenderer = 0x1F01;
  if (std::string_view(info.name).starts_with("opengl")) {
    if (auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"))) {
      if (const unsigned char* gl = get(kGlRenderer)) {
        const std::string text(reinterpret_cast<const char*>(gl));
        t->name += " (" + text.substr(0, text.find(" (")) + ")";
      }
    }
  }
  return t;
}

}  // namespace ro::bench
