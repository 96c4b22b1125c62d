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

// An OpenGL renderer whose OpenGL draws on the processor (Mesa's llvmpipe, softpipe or swrast,
// what a machine without a GPU has): SDL takes it for accelerated, but it draws the game's
// frames several times slower than SDL's own software renderer does (at 1600 × 960 about 36
// frames a second against 60).
bool drawsOnTheProcessor(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name ||
      SDL_strncmp(info.name, "opengl", 6) != 0) {
    return false;
  }
  using GetString = const unsigned char* (*)(unsigned);
  constexpr unsigned kGlRenderer = 0x1F01;
  const auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const auto* name = get ? reinterpret_cast<const char*>(get(kGlRenderer)) : nullptr;
  if (!name) return false;
  for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer"}) {
    if (SDL_strstr(name, software)) return true;
  }
  return false;
}

RendererPtr makeRenderer(SDL_Window* window) {
  // A renderer asked for by name (SDL_RENDER_DRIVER) is the one used, whatever draws it.
  const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const bool named = asked && *asked;
  constexpr Uint32 kTries[] = {SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC,
                               SDL_RENDERER_ACCELERATED, SDL_RENDERER_SOFTWARE};
  for (Uint32 flags : kTries) {
    const bool software =
        (flags & SDL_RENDERER_SOFTWARE) != 0 || (named && SDL_strcasecmp(asked, "software") == 0);
    // SDL's software renderer would present its picture through OpenGL where it can: where no
    // accelerated renderer could be made, or it draws on the processor, that OpenGL is at best
    // one on the processor, and uploading each frame to it costs more than drawing it (at
    // 1600 × 960, half the frame rate). The window's own surface is shown as it is instead. An
    // environment variable that says otherwise still wins.
    if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    RendererPtr renderer{SDL_CreateRenderer(window, -1, flags)};
    if (!renderer) continue;
    if (software || named || !drawsOnTheProcessor(renderer.get())) return renderer;
    renderer.reset();
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (RendererPtr own{SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE)}) return own;
    return RendererPtr{SDL_CreateRenderer(window, -1, flags)};  // that OpenGL, then, all the same
  }
  return nullptr;
}

// The display under the window's centre; the first one when it is on none.
int displayHolding(const WindowPlacement& p) {
  const SDL_Point centre{p.x + p.w / 2, p.y + p.h / 2};
  const int count = SDL_GetNumVideoDisplays();
  for (int i = 0; i < count; ++i) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_PointInRect(&centre, &bounds)) return i;
  }
  return 0;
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
  const std::vector<SDL_Rect> screens = usableScreens();
  if (!screens.empty()) {
    windowed_ = firstPlacement(options_.canvas, screens.front());
  } else {
    windowed_ = {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                 static_cast<int>(options_.canvas.w), static_cast<int>(options_.canvas.h)};
  }
  const bool fullscreen = options_.fullscreen;
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (options_.hidden) flags |= SDL_WINDOW_HIDDEN;
  {
    DriverAllocations drivers;
    SDL_Rect at{windowed_.x, windowed_.y, windowed_.w, windowed_.h};
    // A full-screen window is also made at the desktop's size, so it fills the screen even
    // where no window manager acts on the full-screen request (a bare X server).
    SDL_Rect desktop;
    if (fullscreen && SDL_GetDisplayBounds(displayHolding(windowed_), &desktop) == 0) {
      at = desktop;
    }
    window_.reset(SDL_CreateWindow(options_.title.c_str(), at.x, at.y, at.w, at.h, flags));
  }
  if (!window_) {
    return fail(std::string("no display: SDL could not open a window (") + SDL_GetError() + ")");
  }
  // Below half the canvas the labels blur and the level numbers are too small to hit.
  SDL_SetWindowMinimumSize(window_.get(), static_cast<int>(minimumSize().w),
                           static_cast<int>(minimumSize().h));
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
  accelerated_ = (info.flags & SDL_RENDERER_ACCELERATED) != 0;
  // The software renderer takes the vsync an earlier try asked for, but its present waits for
  // nothing: the loop waits for the next tick itself.
  vsync_ = accelerated_ && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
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
  if (!window_) return;
  SDL_ShowWindow(window_.get());
  // A window manager frames the window as it maps it, and only then tells SDL how wide the frame
  // is: the place asked for before showing put the frame, not the content, there (20 points
  // lower each start under openbox). Now that SDL knows, the content goes where it was.
  SDL_PumpEvents();
  if (isFullscreen()) return;
  learnFrame();
  restoreWindowed();
}

bool SdlWindow::learnFrame() {
  FrameExtents f;
  if (SDL_GetWindowBordersSize(window_.get(), &f.top, &f.left, &f.bottom, &f.right) != 0) {
    frame_ = Frame::None;  // a video driver without frames (offscreen)
    return false;
  }
  if (f.top <= 0 && f.left <= 0 && f.bottom <= 0 && f.right <= 0) return false;
  frame_ = Frame::Framed;
  frameExtents_ = f;
  return true;
}

// The window as it was (or as place() found it), with its frame inside the screen: a window.txt
// larger than the screen opens with the frame's title bar and bottom edge on it too.
void SdlWindow::restoreWindowed() {
  if (SDL_WINDOWPOS_ISCENTERED(windowed_.x)) return;  // no screen to go by
  if (frame_ == Frame::Framed) {
    windowed_ = placeOnScreens(windowed_, usableScreens(), minimumSize(), frameExtents_);
  }
  int w = 0, h = 0;
  SDL_GetWindowSize(window_.get(), &w, &h);
  if (w != windowed_.w || h != windowed_.h)
    SDL_SetWindowSize(window_.get(), windowed_.w, windowed_.h);
  moveContentTo(windowed_.x, windowed_.y);
}

Size SdlWindow::minimumSize() const { return {options_.canvas.w / 2, options_.canvas.h / 2}; }

// Full screen took the frame away; the window manager gives it back a moment after the window
// leaves full screen, and tells SDL its size only then. A window never seen framed may have no
// window manager at all: waited for once, in vain, it is taken to have none.
void SdlWindow::awaitFrame() {
  if (frame_ == Frame::None) return;
  constexpr Uint64 kLongest = 250;  // ms
  const Uint64 until = SDL_GetTicks64() + kLongest;
  SDL_PumpEvents();
  while (!learnFrame() && frame_ != Frame::None) {
    if (SDL_GetTicks64() >= until) {
      frame_ = Frame::None;
      break;
    }
    SDL_Delay(1);
    SDL_PumpEvents();
  }
}

void SdlWindow::createView(std::string_view name) {
  viewName_ = std::string(name);
  if (!isOpen()) open();
}

void SdlWindow::place(const WindowPlacement& remembered) {
  if (!window_) return;
  WindowPlacement p = placeOnScreens(remembered, usableScreens(), minimumSize());
  p.fullscreen = false;
  // Already full screen (--fullscreen): leaving it goes back to the remembered window.
  if (isFullscreen()) {
    windowed_ = p;
    return;
  }
  windowed_ = p;
  SDL_SetWindowSize(window_.get(), p.w, p.h);
  moveContentTo(p.x, p.y);
  if (remembered.fullscreen) setFullscreen(true);
}

void SdlWindow::moveContentTo(int x, int y) {
  int nowX = 0, nowY = 0;
  SDL_GetWindowPosition(window_.get(), &nowX, &nowY);
  if (nowX != x || nowY != y) SDL_SetWindowPosition(window_.get(), x, y);
}

bool SdlWindow::isFullscreen() const {
  return window_ && (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlWindow::setFullscreen(bool on) {
  if (!window_ || on == isFullscreen()) return;
  SDL_Window* window = window_.get();
  if (on) {
    windowed_ = placement();
    learnFrame();
    // Made the desktop's size first, as at the start, for an X server without a window manager,
    // which would leave the window as it is and SDL drawing as if it filled the screen.
    SDL_Rect desktop;
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &desktop) == 0) {
      SDL_SetWindowPosition(window, desktop.x, desktop.y);
      SDL_SetWindowSize(window, desktop.w, desktop.h);
    }
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    SDL_SetWindowFullscreen(window, 0);
    awaitFrame();
    restoreWindowed();  // SDL would keep the desktop's size
  }
}

WindowPlacement SdlWindow::placement() const {
  WindowPlacement p = windowed_;
  p.fullscreen = isFullscreen();
  if (window_ && !p.fullscreen) {
    SDL_GetWindowPosition(window_.get(), &p.x, &p.y);
    SDL_GetWindowSize(window_.get(), &p.w, &p.h);
  }
  // Squeezed below the minimum by something that ignores it (another program, a bare X server),
  // the window is not kept that small.
  p.w = std::max(p.w, static_cast<int>(minimumSize().w));
  p.h = std::max(p.h, static_cast<int>(minimumSize().h));
  return p;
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
