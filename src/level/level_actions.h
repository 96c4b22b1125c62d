// Small action builders the level uses in several places: frame lists from path patterns and
// the endless blink.
#pragma once

#include <cstdio>
#include <vector>

#include "ro/action.h"
#include "ro/engine.h"
#include "ro/image.h"

namespace game {

inline std::vector<ro::ImageRef> frameImages(ro::Engine& engine, const char* pattern, int count) {
  std::vector<ro::ImageRef> frames;
  frames.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    char path[128];
    std::snprintf(path, sizeof path, pattern, i);
    frames.push_back(engine.images().get(path));
  }
  return frames;
}

// Repeats forever: wait, hide, wait, show.
inline ro::ActionPtr blinkForever(double half) {
  return ro::repeatForever(
      ro::sequence({ro::delay(half), ro::hide(), ro::delay(half), ro::show()}));
}

}  // namespace game
