#include "ro/sdl/sdl_context.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <mutex>
#include <string_view>

#include "driver_allocations.h"
#include "ro/stderr_line.h"

namespace ro::sdl {
namespace {

// IMG_Quit is not reference counted (SDL and SDL_ttf are), so nested contexts count here.
std::mutex imageMutex;
int imageUsers = 0;

bool startImage() {
  std::lock_guard lock(imageMutex);
  if (imageUsers == 0 && (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) return false;
  ++imageUsers;
  return true;
}

void stopImage() {
  std::lock_guard lock(imageMutex);
  if (--imageUsers == 0) IMG_Quit();
}

// SDL falls back on its windowless drivers when no display is reachable; the game would then
// run in a window nobody can see. They count only when asked for by name.
const char* unaskedFallbackDriver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return nullptr;
  const std::string_view name(driver);
  if (name != "offscreen" && name != "dummy") return nullptr;
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (asked && std::string_view(asked).find(name) != std::string_view::npos) return nullptr;
  return driver;
}

}  // namespace

SdlContext::SdlContext(SdlSubsystems what) : tellFailure_(what.tellFailure) {
  if (SDL_Init(0) != 0) {
    fail(std::string("SDL could not start (") + SDL_GetError() + ")");
    return;
  }
  if (what.video) {
    const bool started = [] {
      DriverAllocations drivers;
      return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }();
    if (!started) {
      fail(std::string("no display: SDL could not open a video device (") + SDL_GetError() + ")");
      return;
    }
    video_ = true;
    if (const char* fallback = unaskedFallbackDriver()) {
      fail(std::string("no display: SDL found no video device, only its ") + fallback +
           " driver (set SDL_VIDEODRIVER=" + fallback + " to run without a visible window)");
      return;
    }
  }
  if (what.audio) audio_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (what.gamepads) gamepads_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (!startImage()) {
    fail(std::string("SDL_image could not start its PNG support (") + IMG_GetError() + ")");
    return;
  }
  image_ = true;
  if (TTF_Init() != 0) {
    fail(std::string("SDL_ttf could not start (") + TTF_GetError() + ")");
    return;
  }
  ttf_ = true;
}

SdlContext::~SdlContext() {
  if (ttf_) TTF_Quit();
  if (image_) stopImage();
  if (gamepads_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (audio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // SDL_Init(0) starts nothing that needs stopping; SDL_Quit would tear down other contexts.
}

void SdlContext::fail(std::string message) {
  if (tellFailure_) writeStderrLine(message);
  error_ = std::move(message);
}

}  // namespace ro::sdl
