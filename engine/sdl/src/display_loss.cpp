#include "ro/sdl/display_loss.h"

#include <SDL2/SDL.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>
#include <utility>

#include "ro/stderr_line.h"

namespace ro::sdl {
namespace {

// Xlib's handler is one for the whole process, so what it runs is too.
std::function<void()> beforeExit;
XIOErrorHandler previous = nullptr;

int onDisplayLost(Display*) {
  writeStderrLine("the display went away (the X server closed the connection); the game ends");
  if (beforeExit) beforeExit();
  std::fflush(nullptr);
  // Not exit(): the X connection is gone, and nothing of SDL's may run on it any more.
  ::_exit(1);
}

}  // namespace

DisplayLossGuard::DisplayLossGuard(std::function<void()> run) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::string_view(driver) != "x11" || beforeExit) return;
  beforeExit = std::move(run);
  previous = XSetIOErrorHandler(onDisplayLost);
  installed_ = true;
}

DisplayLossGuard::~DisplayLossGuard() {
  if (!installed_) return;
  XSetIOErrorHandler(previous);
  previous = nullptr;
  beforeExit = nullptr;
}

}  // namespace ro::sdl
