#include "ro/sdl/tick_pacer.h"

#include <algorithm>
#include <cmath>

namespace ro::sdl {
namespace {
// Sixty ticks of 1/60 s must make one second despite rounding, as the engine's timers do.
constexpr double kToleranceTicks = 1e-6;
}  // namespace

TickPacer::TickPacer(double tickSeconds, int maxTicksPerFrame)
    : tick_(tickSeconds), cap_(std::max(1, maxTicksPerFrame)) {}

void TickPacer::reset(double now) {
  base_ = now;
  counted_ = 0;
}

int TickPacer::ticksDue(double now) {
  const auto total = static_cast<std::int64_t>(std::floor((now - base_) / tick_ + kToleranceTicks));
  const std::int64_t owed = total - counted_;
  if (owed <= 0) return 0;
  counted_ = total;
  if (owed > cap_) {
    dropped_ += owed - cap_;
    return cap_;
  }
  return static_cast<int>(owed);
}

double TickPacer::nextTickAt() const {
  return base_ + (static_cast<double>(counted_ + 1) - kToleranceTicks) * tick_;
}

}  // namespace ro::sdl
