// Fixed 60 Hz ticks from any display rate, and the cap on a stall.
#include <cstdint>

#include "gtest/gtest.h"
#include "ro/frame_driver.h"

namespace ro {
namespace {

// Ticks owed over `seconds` of frames shown at `hz`, starting from `start` (a real clock is
// far from zero).
std::int64_t ticksOver(double hz, double seconds, double start = 0) {
  TickPacer pacer;
  pacer.reset(start);
  std::int64_t ticks = 0;
  const auto frames = static_cast<std::int64_t>(seconds * hz + 0.5);
  for (std::int64_t f = 1; f <= frames; ++f) ticks += pacer.ticksDue(start + f / hz);
  return ticks;
}

TEST(TickPacerTest, SixtyTicksASecondWhateverTheDisplayRate) {
  for (double hz : {30.0, 50.0, 72.0, 60.0, 75.0, 120.0, 144.0, 165.0, 240.0}) {
    for (double start : {0.0, 12345.678}) {
      EXPECT_EQ(ticksOver(hz, 10, start), 600) << hz << " Hz from " << start;
    }
  }
}

TEST(TickPacerTest, EveryWholeSecondOfA144HzDisplayHasExactlySixty) {
  TickPacer pacer;
  pacer.reset(0);
  std::int64_t ticks = 0;
  for (int f = 1; f <= 144 * 5; ++f) {
    const int due = pacer.ticksDue(f / 144.0);
    EXPECT_LE(due, 1) << "frame " << f;
    ticks += due;
    if (f % 144 == 0) {
      EXPECT_EQ(ticks, 60 * (f / 144)) << "after second " << f / 144;
    }
  }
}

TEST(TickPacerTest, AStallRunsAtMostTheCapAndDropsTheRest) {
  TickPacer pacer(1.0 / 60.0, 5);
  pacer.reset(0);
  EXPECT_EQ(pacer.ticksDue(1.0 / 60.0), 1);
  EXPECT_EQ(pacer.ticksDue(2.0 + 1.0 / 60.0), 5);
  EXPECT_EQ(pacer.dropped(), 115);
  // Afterwards the clock is followed again, without catching up.
  EXPECT_EQ(pacer.ticksDue(2.0 + 2.0 / 60.0), 1);
  EXPECT_EQ(pacer.ticksDue(2.0 + 2.5 / 60.0), 0);
}

TEST(TickPacerTest, AResetOwesNothingForTheTimeBefore) {
  TickPacer pacer;
  pacer.reset(0);
  EXPECT_EQ(pacer.ticksDue(0.5), 5);
  pacer.reset(100);
  EXPECT_EQ(pacer.ticksDue(100), 0);
  EXPECT_EQ(pacer.ticksDue(100 + 1.0 / 60.0), 1);
  EXPECT_EQ(pacer.dropped(), 25);
}

TEST(TickPacerTest, AClockThatStepsBackOwesNothing) {
  TickPacer pacer;
  pacer.reset(10);
  EXPECT_EQ(pacer.ticksDue(9), 0);
  EXPECT_EQ(pacer.ticksDue(10 + 1.0 / 60.0), 1);
}

// A loop without vsync sleeps until the next tick falls due; waking at that moment owes exactly
// that tick, wherever the base lies and after a stall.
TEST(TickPacerTest, TheNextTickFallsDueWhenItSays) {
  for (double start : {0.0, 12345.678}) {
    TickPacer pacer;
    pacer.reset(start);
    for (int k = 0; k < 600; ++k) {
      const double due = pacer.nextTickAt();
      ASSERT_EQ(pacer.ticksDue(due - 1e-4), 0) << k;
      ASSERT_EQ(pacer.ticksDue(due), 1) << k;
    }
    EXPECT_NEAR(pacer.nextTickAt(), start + 601.0 / 60.0, 1e-6);
  }
}

}  // namespace
}  // namespace ro
