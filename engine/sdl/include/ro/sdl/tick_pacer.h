// Turns real time into a whole number of fixed ticks. Counting from a base point rather than
// summing frame times keeps a 144 Hz display at exactly 60 ticks a second; a stall is capped.
#pragma once

#include <cstdint>

namespace ro::sdl {

class TickPacer {
 public:
  explicit TickPacer(double tickSeconds = 1.0 / 60.0, int maxTicksPerFrame = 5);

  // From `now` on, time is owed again from zero (start, return from the background).
  void reset(double now);
  // Ticks to run at `now`, at most the cap; the ones beyond it are dropped for good.
  int ticksDue(double now);
  // When the next tick falls due: the loop waits for it rather than draw the same picture again.
  double nextTickAt() const;

  std::int64_t dropped() const { return dropped_; }

 private:
  double tick_;
  int cap_;
  double base_ = 0;
  std::int64_t counted_ = 0;  // ticks run or dropped since the base
  std::int64_t dropped_ = 0;
};

}  // namespace ro::sdl
