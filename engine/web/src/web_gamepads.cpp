/*
 * Compares each pad's buttons with those of the last poll and passes on only the changes, while
 * stick positions go on every time. Pads missing from this poll are then disconnected, and keys_
 * is updated last.
 */
#include "ro/web/web_gamepads.h"

#include <emscripten/html5.h>

#include <cmath>
#include <cstring>
#include <set>

namespace ro::web {

namespace {

int stickAxis(double value) {
  const double scaled = std::round(value * GamepadKeys::kStickTravel);
  // 1.0 becomes kStickTravel and more is cut to it; the negative side may go one further.
  return static_cast<int>(
      std::fmax(-GamepadKeys::kStickTravel - 1.0, std::fmin(GamepadKeys::kStickTravel, scaled)));
}

}  // namespace

void WebGamepads::poll(double now) {
  std::set<int> present;
  if (emscripten_sample_gamepad_data() == EMSCRIPTEN_RESULT_SUCCESS) {
    const int count = emscripten_get_num_gamepads();
    for (int i = 0; i < count; ++i) {
      EmscriptenGamepadEvent pad{};
      if (emscripten_get_gamepad_status(i, &pad) != EMSCRIPTEN_RESULT_SUCCESS) continue;
      if (!pad.connected || std::strcmp(pad.mapping, "standard") != 0) continue;
      present.insert(i);
      keys_.connect(i);
      // A new pad's entry starts all false, so a button already held counts as a press.
      auto& seen = seen_[i];
      for (std::size_t b = 0; b < kStandardMappingButtons.size(); ++b) {
        const auto [index, button] = kStandardMappingButtons[b];
        const bool down = index < pad.numButtons && pad.digitalButton[index];
        if (down != seen[b]) keys_.button(i, button, down, now);
        seen[b] = down;
      }
      if (pad.numAxes >= 2) keys_.stick(i, stickAxis(pad.axis[0]), stickAxis(pad.axis[1]), now);
    }
  }
  // A pad gone lets go of what it held, without pressing back.
  for (auto it = seen_.begin(); it != seen_.end();) {
    // After a failed sample `present` is empty, so every remembered pad is disconnected.
    if (present.contains(it->first)) {
      ++it;
    } else {
      keys_.disconnect(it->first);
      it = seen_.erase(it);
    }
  }
  keys_.update(now);
}

}  // namespace ro::web
