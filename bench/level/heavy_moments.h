// The moments at which the game draws the most, each reached through the real scenes: the
// clear's shower over the whole level-10 course (peak_moment.h), the same shower reached by play,
// the main menu (three full-canvas layers, the screen players see most), the level select, and
// level 10 in the middle of its course.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "headless_game.h"

namespace ro::bench {

struct HeavyMoment {
  const char* name;
  std::function<std::unique_ptr<HeadlessGame>()> reach;  // a fresh game, at the moment
};

const std::vector<HeavyMoment>& heavyMoments();

}  // namespace ro::bench
