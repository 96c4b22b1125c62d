// Input played back from a recording instead of the platform's: how a replay drives the stage
// (Stage::playFeed). The feed is asked for each tick's input as the tick starts.
#pragma once

#include <cstdint>
#include <span>

#include "ro/input.h"

namespace ro {

struct TouchEvent {
  bool began = true;  // else the touch ends
  Touch touch;
};

struct FedTick {
  std::span<const TouchEvent> touches;  // in the order they are delivered
  // The tick sees no elapsed time, as the first tick back from the background does.
  bool noElapsedTime = false;
};

class InputFeed {
 public:
  virtual ~InputFeed() = default;
  // The input of stage tick `tick`; the stage copies it before the call returns to it again.
  virtual FedTick inputFor(std::int64_t tick) = 0;
};

}  // namespace ro
