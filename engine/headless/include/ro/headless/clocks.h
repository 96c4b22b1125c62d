// The wall clocks a run can read: the real one, or a fixed second for repeatable runs.
#pragma once

#include <cstdint>
#include <ctime>

#include "ro/services.h"

namespace ro::headless {

class FixedClock final : public Clock {
 public:
  explicit FixedClock(std::int64_t seconds) : seconds_(seconds) {}
  std::int64_t nowSeconds() override { return seconds_; }

 private:
  std::int64_t seconds_;
};

class SystemClock final : public Clock {
 public:
  std::int64_t nowSeconds() override { return static_cast<std::int64_t>(std::time(nullptr)); }
};

}  // namespace ro::headless
