// Plays the touches and ticks of a runner script on a stage one tick at a time, so a benchmark
// can time or count each tick. Commands other than touches and ticks are skipped.
#pragma once

#include <functional>
#include <string_view>

#include "ro/stage.h"

namespace ro::bench {

// What reaches the game in the tick about to run.
struct TickInput {
  bool touchBegan = false;
  bool touchEnded = false;
};

// `tick` runs the tick itself (stage.tick(), timed or counted as it likes) and returns false to
// stop the play there. A bad script throws.
void playTickByTick(Stage& stage, std::string_view script,
                    const std::function<bool(Stage&, const TickInput&)>& tick);

}  // namespace ro::bench
