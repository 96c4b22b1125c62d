// Game controllers through SDL's game controller API, handed on to the engine's gamepad keys
// (ro/gamepad_keys.h, which says what each button does). Controllers may be plugged in and out
// while the game runs.
#pragma once

#include <SDL2/SDL.h>

#include <map>

#include "ro/gamepad_keys.h"
#include "ro/sdl/handles.h"

namespace ro::sdl {

class GamepadInput {
 public:
  using KeySink = ro::GamepadKeys::KeySink;

  // Opens the controllers already plugged in. Needs SDL's game controller subsystem (without it
  // there are simply none).
  explicit GamepadInput(KeySink sink);
  GamepadInput(const GamepadInput&) = delete;
  GamepadInput& operator=(const GamepadInput&) = delete;

  // Controllers added and removed, and their buttons; true when `event` was a controller's. A
  // controller pulled out lets go of its A and Start (their touches end) but does not press back.
  bool handle(const SDL_Event& event, double now);
  // Reads the left sticks and repeats the held directions; once a frame.
  void update(double now);
  std::size_t connected() const { return controllers_.size(); }

 private:
  void open(int deviceIndex);

  ro::GamepadKeys keys_;
  std::map<SDL_JoystickID, ControllerPtr> controllers_;
};

}  // namespace ro::sdl
