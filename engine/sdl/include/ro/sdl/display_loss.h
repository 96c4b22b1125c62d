// When the X server goes away under the window (killed, or the session ended), Xlib calls its
// I/O error handler and then exit(), from deep inside whatever call noticed: a save still on its
// way to the disk was cut off, the change lost and its temporary file left. While a guard lives,
// the handler instead says so in one line, runs `beforeExit` (the game finishes its saves) and
// ends the process itself with status 1.
#pragma once

#include <functional>

namespace ro::sdl {

class DisplayLossGuard {
 public:
  // Takes effect only when SDL's video runs on X11 (nothing else reports a lost display this
  // way); one guard at a time.
  explicit DisplayLossGuard(std::function<void()> beforeExit);
  // Puts back the handler there was.
  ~DisplayLossGuard();
  DisplayLossGuard(const DisplayLossGuard&) = delete;
  DisplayLossGuard& operator=(const DisplayLossGuard&) = delete;

  bool installed() const { return installed_; }

 private:
  bool installed_ = false;
};

}  // namespace ro::sdl
