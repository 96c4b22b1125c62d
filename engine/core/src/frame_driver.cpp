#include "ro/frame_driver.h"

#include <algorithm>
#include <cmath>

namespace ro {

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

// The very moment the next tick is owed, not a hair before, so a loop that wakes then runs it.
double TickPacer::nextTickAt() const { return base_ + static_cast<double>(counted_ + 1) * tick_; }

FrameDriver::FrameDriver(Stage& stage, int maxTicksPerFrame)
    : stage_(stage), pacer_(Stage::kTickSeconds, maxTicksPerFrame) {}

void FrameDriver::restart(double now) { pacer_.reset(now); }

int FrameDriver::runTicks(double now) {
  if (stage_.paused()) {
    pacer_.reset(now);
    return 0;
  }
  const int due = pacer_.ticksDue(now);
  int ran = 0;
  for (; ran < due && !stage_.ended(); ++ran) stage_.tick();
  ticks_ += ran;
  return ran;
}

void FrameDriver::draw(FrameSink& sink) {
  stage_.buildDrawList(list_);
  sink.present(list_);
}

int FrameDriver::frame(double now, FrameSink& sink) {
  const int ran = runTicks(now);
  if (!stage_.ended()) draw(sink);
  return ran;
}

}  // namespace ro
