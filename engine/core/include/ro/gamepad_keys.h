// Gamepads as the engine's gamepad keys, whatever platform reads them: A is the touch, B the back
// key, Start presses the focused button, the d-pad and the left stick move the focus (the stick
// past a dead zone) and repeat while held. Pads may come and go at any time. The platforms hand
// on their pads' standard buttons (SDL's game controllers on the desktop, the Gamepad API's
// "standard" mapping in a browser: the same layout) and the left stick; what each does is here
// alone.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "ro/input.h"

namespace ro {

class Stage;

// The standard gamepad's buttons the game answers: A the bottom face button, B the right one.
enum class PadButton { A, B, Start, DpadUp, DpadDown, DpadLeft, DpadRight };

// The browser's Gamepad API "standard" mapping: buttons[i] is the pad's button i.
inline constexpr std::array<std::pair<int, PadButton>, 7> kStandardMappingButtons = {{
    {0, PadButton::A},
    {1, PadButton::B},
    {9, PadButton::Start},
    {12, PadButton::DpadUp},
    {13, PadButton::DpadDown},
    {14, PadButton::DpadLeft},
    {15, PadButton::DpadRight},
}};

class GamepadKeys {
 public:
  // A gamepad key went down (a repeat: a direction still held) or up.
  using KeySink = std::function<void(Key key, bool pressed, bool repeat)>;

  // The first repeat of a held direction, and the ones after it, in seconds.
  static constexpr double kRepeatDelay = 0.4;
  static constexpr double kRepeatInterval = 0.12;
  // Of the stick's full travel, kStickTravel: it points once past kStickOn, and keeps pointing
  // until it falls back below kStickOff, so a stick resting near the edge does not press again
  // and again.
  static constexpr int kStickTravel = 32767;
  static constexpr int kStickOn = 16000;
  static constexpr int kStickOff = 11000;

  explicit GamepadKeys(KeySink sink) : sink_(std::move(sink)) {}
  // The sink of a game: each key goes down and up on its stage.
  static KeySink toStage(Stage& stage);

  // `pad` is the platform's id of it; a pad already known is left as it is.
  void connect(int pad);
  // Lets go of what the pad held (A and Start end their touches) without pressing back.
  void disconnect(int pad);
  bool connected(int pad) const { return pads_.contains(pad); }
  std::size_t connected() const { return pads_.size(); }

  // `pulling`: the platform lets go of a pad's buttons as it is pulled out; its B then presses
  // no back key.
  void button(int pad, PadButton button, bool down, double now, bool pulling = false);
  // The left stick, each axis from -kStickTravel - 1 to kStickTravel, y growing downwards; once
  // a frame, before update().
  void stick(int pad, int x, int y, double now);
  // Repeats the held directions; once a frame.
  void update(double now);

 private:
  enum class Direction { None, Up, Down, Left, Right };
  struct Pad {
    std::vector<Key> held;                 // A, B and Start
    std::array<bool, 5> dpad{};            // by Direction
    Direction lastDpad = Direction::None;  // of those held, the one pressed last
    Direction stick = Direction::None;
    Direction pointing = Direction::None;  // what was last handed on
    double nextRepeat = 0;
  };

  void aim(Pad& pad, double now);
  void press(Key key);
  void release(Key key, bool told = true);
  static Key keyOf(Direction d);
  static Direction stickDirection(int x, int y, Direction now);

  KeySink sink_;
  std::map<int, Pad> pads_;
  // How many pads hold each key: two players' A is one touch, let go with the last.
  std::map<Key, int> holders_;
};

}  // namespace ro
