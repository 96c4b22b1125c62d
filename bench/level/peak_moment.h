// Level 10 at the busiest moment a clear brings: its whole course built and scrolling across the
// screen while the clear's shine shower is at its height (100 flakes a second, each living 7 s).
//
// Play cannot show both at once: the gold apple is the last piece of the course, so when the
// shower peaks, 7 s after the clear, the course has long scrolled away. The moment is therefore
// built from the real scene: level 10 opens as `--level 10` opens it, the layer's own clear runs
// through the inspector, and the prompt is tapped a little later, so the course is built, comes
// on screen and scrolls while the shower fills up.
#pragma once

#include <cstdint>

#include "headless_game.h"

namespace ro::bench {

// Runs a fresh level-10 game to the first tick of the peak. From there the next kPeakTicks
// ticks keep the whole course on stage and scrolling and the shower at its height.
void reachCoursePeak(HeadlessGame& game);
inline constexpr int kPeakTicks = 36;

// The same height of the shower reached by play alone: the course checker's level-10 schedule
// up to the clear, then 7.5 s more. The course has left by then; the panel and the shower stay.
void reachScheduledClearPeak(HeadlessGame& game);

}  // namespace ro::bench
