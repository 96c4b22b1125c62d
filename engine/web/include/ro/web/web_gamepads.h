// Gamepads through the browser's Gamepad API, polled once a frame and handed on to the engine's
// gamepad keys (ro/gamepad_keys.h: the desktop's mapping). Only pads the browser lays out in the
// "standard" mapping are read, as the desktop reads only SDL's game controllers; pads come and go
// at any time (a browser shows a pad to the page once one of its buttons is pressed).
#pragma once

#include <array>
#include <map>

#include "ro/gamepad_keys.h"

namespace ro::web {

class WebGamepads {
 public:
  explicit WebGamepads(GamepadKeys::KeySink sink) : keys_(std::move(sink)) {}

  // Reads every pad: connections, buttons and the left stick; `now` in seconds.
  void poll(double now);

 private:
  GamepadKeys keys_;
  // Each connected pad's buttons as last seen, by kStandardMappingButtons' order.
  std::map<int, std::array<bool, kStandardMappingButtons.size()>> seen_;
};

}  // namespace ro::web
