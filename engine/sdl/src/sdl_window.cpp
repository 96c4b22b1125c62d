#include "ro/sdl/sdl_window.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "driver_allocations.h"
#include "ro/sdl/letterbox.h"
#include "ro/sdl/png_file.h"
#include "ro/stderr_line.h"

namespace ro::sdl {
namespace {

RendererPtr makeRenderer(SDL_Window* window) {
  constexpr Uint32 kTries[] = {SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC,
                               SDL_RENDERER_ACCELERATED, SDL_RENDERER_SOFTWARE};
  for (Uint32 flags : kTries) {
    if (RendererPtr renderer{SDL_CreateRenderer(window, -1, flags)}) return renderer;
  }
  return nullptr;
}

}  // namespace

SdlWindow::SdlWindow(WindowOptions options) : options_(std::move(options)) {
  if (!options_.fonts) options_.fonts = std::make_shared<FontCache>(options_.assetRoot);
}

SdlWindow::~SdlWindow() = default;

std::optional<std::string> SdlWindow::open() {
  if (isOpen()) return std::nullopt;
  auto fail = [](std::string message) {
    writeStderrLine(message);
    return message;
  };
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (options_.hidden) flags |= SDL_WINDOW_HIDDEN;
  {
    DriverAllocations drivers;
    // A full-screen window is also made at the desktop's size, so it fills the screen even
    // where no window manager acts on the full-screen request (a bare X server).
    SDL_Rect at{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, static_cast<int>(options_.canvas.w),
                static_cast<int>(options_.canvas.h)};
    SDL_Rect desktop;
    if (options_.fullscreen && SDL_GetDisplayBounds(0, &desktop) == 0) at = desktop;
    window_.reset(SDL_CreateWindow(options_.title.c_str(), at.x, at.y, at.w, at.h, flags));
  }
  if (!window_) {
    return fail(std::string("no display: SDL could not open a window (") + SDL_GetError() + ")");
  }
  // Below half the canvas the labels blur and the level numbers are too small to hit.
  SDL_SetWindowMinimumSize(window_.get(), static_cast<int>(options_.canvas.w / 2),
                           static_cast<int>(options_.canvas.h / 2));
  const std::filesystem::path icon = options_.assetRoot / "platform/icon.png";
  std::error_code ec;
  if (std::filesystem::is_regular_file(icon, ec)) {
    if (SurfacePtr picture{IMG_Load(icon.c_str())}) SDL_SetWindowIcon(window_.get(), picture.get());
  }
  // Textures made from here on filter linearly when the canvas is scaled to the window.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  {
    DriverAllocations drivers;
    renderer_ = makeRenderer(window_.get());
  }
  if (!renderer_) {
    window_.reset();
    return fail(std::string("no display: SDL could not make a renderer (") + SDL_GetError() + ")");
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_.get(), &info);
  rendererName_ = info.name ? info.name : "unknown";
  vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  accelerated_ = (info.flags & SDL_RENDERER_ACCELERATED) != 0;
  if (std::getenv("RO_VERBOSE")) {
    writeStderrLine("renderer: " + rendererName_ + ", " +
                    (accelerated_ ? "accelerated" : "software") + ", " +
                    (vsync_ ? "vsync" : "no vsync"));
  }
  SDL_RenderSetLogicalSize(renderer_.get(), static_cast<int>(options_.canvas.w),
                           static_cast<int>(options_.canvas.h));
  drawer_ = std::make_unique<DrawListRenderer>(renderer_.get(), options_.assetRoot, options_.fonts,
                                               options_.canvas);
  return std::nullopt;
}

void SdlWindow::show() {
  if (window_) SDL_ShowWindow(window_.get());
}

void SdlWindow::createView(std::string_view name) {
  viewName_ = std::string(name);
  if (!isOpen()) open();
}

std::optional<std::string> SdlWindow::screenshot(const std::filesystem::path& file) const {
  if (!renderer_) return cannotWriteScreenshot(file, "no window");
  int outW = 0, outH = 0;
  if (SDL_GetRendererOutputSize(renderer_.get(), &outW, &outH) != 0 || outW <= 0 || outH <= 0) {
    return cannotWriteScreenshot(file, SDL_GetError());
  }
  // The read covers the viewport (the canvas without its bars), which never exceeds the output,
  // so a buffer of the output's size is always large enough.
  SurfacePtr whole(SDL_CreateRGBSurfaceWithFormat(0, outW, outH, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!whole) return cannotWriteScreenshot(file, SDL_GetError());
  if (SDL_RenderReadPixels(renderer_.get(), nullptr, SDL_PIXELFORMAT_ARGB8888, whole->pixels,
                           whole->pitch) != 0) {
    return "cannot read the window for screenshot " + file.string() + ": " + SDL_GetError();
  }
  const Letterbox fit =
      showAllFit({static_cast<float>(outW), static_cast<float>(outH)}, options_.canvas);
  const int w = std::clamp(static_cast<int>(options_.canvas.w * fit.scale), 1, outW);
  const int h = std::clamp(static_cast<int>(options_.canvas.h * fit.scale), 1, outH);
  SurfacePtr shot(SDL_CreateRGBSurfaceWithFormatFrom(whole->pixels, w, h, 32, whole->pitch,
                                                     SDL_PIXELFORMAT_ARGB8888));
  if (!shot) return cannotWriteScreenshot(file, SDL_GetError());
  if (auto reason = savePng(shot.get(), file)) return cannotWriteScreenshot(file, *reason);
  return std::nullopt;
}

}  // namespace ro::sdl
