// A wall clock stopped at one second, so a run that seeds the random generator from it repeats.
#pragma once

#include <cstdint>

#include "ro/services.h"

namespace ro::null {

class FixedClock final : public Clock {
 public:
  explicit FixedClock(std::int64_t seconds) : seconds(seconds) {}
  std::int64_t nowSeconds() override { return seconds; }

  std::int64_t seconds;  // open, so a test can move the clock to draw another seed
};

}  // namespace ro::null
