// Touch and key listeners as nodes carry them, and what each key and gamepad button does.
#pragma once

#include <functional>
#include <optional>

#include "ro/geometry.h"

namespace ro {

// Keys of the keyboard and buttons of a gamepad, as the platforms hand them to the stage.
// Escape and the platform's back key share one code; Backspace is its own but also means back,
// and so does a gamepad's B. BackTab is Tab with Shift held.
enum class Key {
  Escape,
  Backspace,
  Enter,
  Space,
  Other,
  Up,
  Down,
  Left,
  Right,
  Tab,
  BackTab,
  PadA,
  PadB,
  PadStart,
  PadUp,
  PadDown,
  PadLeft,
  PadRight,
};
constexpr Key kBackKey = Key::Escape;
inline bool isBackKey(Key k) { return k == Key::Escape || k == Key::Backspace || k == Key::PadB; }

// How the keyboard and gamepad focus moves among a screen's buttons (ro/focus_navigator.h).
enum class FocusMove { Up, Down, Left, Right, Next, Previous };

// What pressing a key does, besides its release reaching the key listeners.
struct KeyAction {
  // Where the screen has buttons: moves the focus.
  std::optional<FocusMove> move;
  // Where the screen has buttons: a touch at the focused one's centre, held while the key is.
  bool pressesButton = false;
  // Where it has none: a touch at the canvas centre, held while the key is (the robot rises,
  // and the press is a shot, which is resolved at the aim point and not at the touch).
  bool touchesWithoutButtons = false;
  bool any() const { return move || pressesButton || touchesWithoutButtons; }
};

// Space and A are the touch; Enter and Start press the focused button only; the arrows, the
// d-pad and Tab move the focus, except that Up is also the touch where there is nothing to
// focus.
inline KeyAction keyAction(Key key) {
  switch (key) {
    case Key::Space:
    case Key::PadA:
      return {std::nullopt, true, true};
    case Key::Enter:
    case Key::PadStart:
      return {std::nullopt, true, false};
    case Key::Up:
      return {FocusMove::Up, false, true};
    case Key::Down:
    case Key::PadDown:
      return {FocusMove::Down, false, false};
    case Key::Left:
    case Key::PadLeft:
      return {FocusMove::Left, false, false};
    case Key::Right:
    case Key::PadRight:
      return {FocusMove::Right, false, false};
    case Key::PadUp:
      return {FocusMove::Up, false, false};
    case Key::Tab:
      return {FocusMove::Next, false, false};
    case Key::BackTab:
      return {FocusMove::Previous, false, false};
    default:
      return {};
  }
}

struct Touch {
  int id = 0;
  Vec2 location;  // canvas points
};

// The mouse is touch 0 and fingers are 1 and up; a key's touch has an id of its own below them,
// so a key held beside the mouse (or another key) is a second finger.
inline int touchIdOfKey(Key key) { return -1 - static_cast<int>(key); }

// One-by-one listener: `began` says whether it claims the touch; `ended` only reaches claimed ones.
struct TouchListener {
  std::function<bool(const Touch&)> began;
  std::function<void(const Touch&)> ended;
};

struct KeyListener {
  std::function<void(Key)> released;
};

}  // namespace ro
