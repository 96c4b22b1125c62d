/*
 * Gives the bridge tests a fixed time zone and ready-made SDL events. UtcTimeZone switches the
 * whole process to UTC while it lives and puts the former setting back at its end. The event
 * builders start from a zeroed SDL_Event and fill in a few fields, without sending anything.
 */
#include "bridge_test_support.h"

#include <stdlib.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace ro::bridge::testing {

UtcTimeZone::UtcTimeZone() {
  if (const char* tz = std::getenv("TZ")) {
    had_ = true;
    // Copied into a string because the pointer from getenv may not survive the setenv below.
    saved_ = tz;
  }
  ::setenv("TZ", "UTC0", 1);
  ::tzset();
}

UtcTimeZone::~UtcTimeZone() {
  // A TZ that was not set is removed again; setting it to an empty text would be a different
  // state.
  if (had_) {
    ::setenv("TZ", saved_.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

SDL_Event mouseButton(bool down, Uint8 button, bool fromTouch) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  // SDL gives this id to mouse events it makes from touches, which is how a receiver can tell them
  // from a real mouse.
  e.button.which = fromTouch ? SDL_TOUCH_MOUSEID : 0;
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = 400;
  e.button.y = 240;
  return e;
}

SDL_Event mouseMotion() {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 410;
  e.motion.y = 250;
  return e;
}

SDL_Event finger(bool down, SDL_FingerID id) {
  SDL_Event e{};
  e.type = down ? SDL_FINGERDOWN : SDL_FINGERUP;
  e.tfinger.touchId = 7;
  e.tfinger.fingerId = id;
  // Finger positions run from 0 to 1 across the window, so this is its middle.
  e.tfinger.x = 0.5f;
  e.tfinger.y = 0.5f;
  return e;
}

// SDL's keymap is filled only once video starts, so the key codes are given here.
SDL_Event key(bool down, SDL_Scancode code, bool repeat) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = code;
  switch (code) {
    case SDL_SCANCODE_ESCAPE:
      e.key.keysym.sym = SDLK_ESCAPE;
      break;
    case SDL_SCANCODE_AC_BACK:
      e.key.keysym.sym = SDLK_AC_BACK;
      break;
    case SDL_SCANCODE_BACKSPACE:
      e.key.keysym.sym = SDLK_BACKSPACE;
      break;
    case SDL_SCANCODE_RETURN:
      e.key.keysym.sym = SDLK_RETURN;
      break;
    default:
      // This macro marks a scancode as a key code, which suits keys without a character; those
      // with one need a case above.
      e.key.keysym.sym = SDL_SCANCODE_TO_KEYCODE(code);
      break;
  }
  return e;
}

SDL_Event plainEvent(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  return e;
}

}  // namespace ro::bridge::testing
