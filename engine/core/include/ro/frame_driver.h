// What a platform's display loop does each frame, whoever calls it: SDL's window loop or the
// browser's requestAnimationFrame. It owns the fixed 60 Hz pacer, runs the ticks the frame owes
// and hands the stage's draw list to the backend, so a 120 Hz phone plays at the same speed as
// a 60 Hz desktop.
#pragma once

#include <cstdint>

#include "ro/draw_list.h"
#include "ro/stage.h"

namespace ro {

// Turns real time into a whole number of fixed ticks. Counting from a base point rather than
// summing frame times keeps a 144 Hz display at exactly 60 ticks a second; a stall is capped.
class TickPacer {
 public:
  explicit TickPacer(double tickSeconds = Stage::kTickSeconds, int maxTicksPerFrame = 5);

  // From `now` on, time is owed again from zero (start, return from the background).
  void reset(double now);
  // Ticks to run at `now`, at most the cap; the ones beyond it are dropped for good.
  int ticksDue(double now);
  // When the next tick falls due: a loop without vsync waits for it rather than draw the same
  // picture again.
  double nextTickAt() const;

  std::int64_t dropped() const { return dropped_; }

 private:
  double tick_;
  int cap_;
  double base_ = 0;
  std::int64_t counted_ = 0;  // ticks run or dropped since the base
  std::int64_t dropped_ = 0;
};

// Draws a frame's list: the backend's renderer.
class FrameSink {
 public:
  virtual ~FrameSink() = default;
  virtual void present(const DrawList& frame) = 0;
};

class FrameDriver {
 public:
  explicit FrameDriver(Stage& stage, int maxTicksPerFrame = 5);

  // Time is owed from `now` on: at start and on the return from the background, so the first
  // tick after it sees no stall.
  void restart(double now);

  // Runs the ticks owed at `now` (monotonic seconds) and returns how many ran. While the stage
  // is paused none are owed, and the pause itself is never made up.
  int runTicks(double now);
  // Builds the stage's draw list (reused, so a steady frame allocates nothing) and presents it.
  void draw(FrameSink& sink);
  // One display frame: the ticks owed, then the picture unless the game has ended.
  int frame(double now, FrameSink& sink);

  double nextTickAt() const { return pacer_.nextTickAt(); }
  std::int64_t ticks() const { return ticks_; }
  std::int64_t droppedTicks() const { return pacer_.dropped(); }
  const DrawList& lastFrame() const { return list_; }

 private:
  Stage& stage_;
  TickPacer pacer_;
  DrawList list_;
  std::int64_t ticks_ = 0;
};

}  // namespace ro
