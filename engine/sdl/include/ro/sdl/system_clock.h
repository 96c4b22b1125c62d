// The real wall clock, in whole seconds since the epoch.
#pragma once

#include <cstdint>
#include <ctime>

#include "ro/services.h"

namespace ro::sdl {

class SystemClock final : public Clock {
 public:
  std::int64_t nowSeconds() override { return static_cast<std::int64_t>(std::time(nullptr)); }
};

}  // namespace ro::sdl
