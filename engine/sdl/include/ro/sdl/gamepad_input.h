// Game controllers through SDL's game controller API, handed on as the engine's gamepad keys: A
// is the touch, B the back key, Start presses the focused button, the d-pad and the left stick
// move the focus (the stick past a dead zone) and repeat while held. Controllers may be plugged
// in and out while the game runs.
#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <functional>
#include <map>
#include <vector>

#include "ro/input.h"
#include "ro/sdl/handles.h"

namespace ro::sdl {

class GamepadInput {
 public:
  // A gamepad key went down (a repeat: a direction still held) or up.
  using KeySink = std::function<void(ro::Key key, bool pressed, bool repeat)>;

  // The first repeat of a held direction, and the ones after it, in seconds.
  static constexpr double kRepeatDelay = 0.4;
  static constexpr double kRepeatInterval = 0.12;
  // Of the stick's 32767: it points once past kStickOn, and keeps pointing until it falls back
  // below kStickOff, so a stick resting near the edge does not press again and again.
  static constexpr int kStickOn = 16000;
  static constexpr int kStickOff = 11000;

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
  std::size_t connected() const { return pads_.size(); }

 private:
  enum class Direction { None, Up, Down, Left, Right };
  struct Pad {
    ControllerPtr controller;
    std::vector<ro::Key> held;             // A, B and Start
    std::array<bool, 5> dpad{};            // by Direction
    Direction lastDpad = Direction::None;  // of those held, the one pressed last
    Direction stick = Direction::None;
    Direction pointing = Direction::None;  // what was last handed on
    double nextRepeat = 0;
  };

  void open(int deviceIndex);
  void button(Pad& pad, Uint8 button, bool down, double now);
  void aim(Pad& pad, double now);
  void press(ro::Key key);
  void release(ro::Key key, bool told = true);
  static ro::Key keyOf(Direction d);
  static Direction stickDirection(Sint16 x, Sint16 y, Direction now);

  KeySink sink_;
  std::map<SDL_JoystickID, Pad> pads_;
  // How many controllers hold each key: two players' A is one touch, let go with the last.
  std::map<ro::Key, int> holders_;
};

}  // namespace ro::sdl
