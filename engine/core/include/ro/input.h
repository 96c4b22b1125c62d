// Touch and key listeners as nodes carry them.
#pragma once

#include <functional>

#include "ro/geometry.h"

namespace ro {

// Escape and the platform's back key share one code; Backspace is its own but also means back.
enum class Key { Escape, Backspace, Enter, Space, Other };
constexpr Key kBackKey = Key::Escape;
inline bool isBackKey(Key k) { return k == Key::Escape || k == Key::Backspace; }

struct Touch {
  int id = 0;
  Vec2 location;  // canvas points
};

// One-by-one listener: `began` says whether it claims the touch; `ended` only reaches claimed ones.
struct TouchListener {
  std::function<bool(const Touch&)> began;
  std::function<void(const Touch&)> ended;
};

struct KeyListener {
  std::function<void(Key)> released;
};

}  // namespace ro
