// Window points to canvas points through the show-all letterbox.
#include "ro/sdl/letterbox.h"

#include "gtest/gtest.h"

namespace ro::sdl {
namespace {

constexpr Size kCanvas{800, 480};

// Each window is chosen so that the scale is easy to follow. At 1600 × 960 the scale is 2, so the
// click (200, 900) lands at x = 200 / 2 = 100 and, with y turned to point up, at y = 480 − 900 / 2
// = 30.
TEST(LetterboxTest, WindowPointsMapToCanvasPoints) {
  struct Case {
    Size window;
    Vec2 click;   // window point, y down
    Vec2 canvas;  // y up
  };
  const Case cases[] = {
      {{800, 480}, {400, 240}, {400, 240}},
      {{800, 480}, {0, 0}, {0, 480}},
      {{800, 480}, {800, 480}, {800, 0}},
      {{1600, 960}, {800, 480}, {400, 240}},
      {{1600, 960}, {200, 900}, {100, 30}},
      // 1000 × 480: bars of 100 left and right.
      {{1000, 480}, {100, 240}, {0, 240}},
      {{1000, 480}, {900, 0}, {800, 480}},
      {{1000, 480}, {50, 240}, {-50, 240}},
      {{1000, 480}, {950, 240}, {850, 240}},
      // 800 × 800: bars of 160 above and below.
      {{800, 800}, {400, 160}, {400, 480}},
      {{800, 800}, {400, 640}, {400, 0}},
      {{800, 800}, {400, 80}, {400, 560}},
      {{800, 800}, {400, 720}, {400, -80}},
  };
  for (const Case& c : cases) {
    const Vec2 got = windowToCanvas(c.click, c.window, kCanvas);
    EXPECT_FLOAT_EQ(got.x, c.canvas.x) << c.window.w << "x" << c.window.h;
    EXPECT_FLOAT_EQ(got.y, c.canvas.y) << c.window.w << "x" << c.window.h;
  }
}

TEST(LetterboxTest, ClicksOnTheBarsLandOutsideTheCanvas) {
  const Rect canvas{0, 0, kCanvas.w, kCanvas.h};
  // The left bar is 100 wide, so x = 20 maps to 20 − 100 = −80. In the tall window below, y = 10
  // lies in the 160-high top bar and maps to 480 + 150 = 630.
  EXPECT_FALSE(canvas.contains(windowToCanvas({20, 240}, {1000, 480}, kCanvas)));
  EXPECT_FALSE(canvas.contains(windowToCanvas({400, 10}, {800, 800}, kCanvas)));
  EXPECT_TRUE(canvas.contains(windowToCanvas({500, 240}, {1000, 480}, kCanvas)));
}

TEST(LetterboxTest, ScaleIsTheSmallerRatio) {
  EXPECT_FLOAT_EQ(showAllFit({1000, 480}, kCanvas).scale, 1.0f);
  EXPECT_FLOAT_EQ(showAllFit({800, 800}, kCanvas).scale, 1.0f);
  EXPECT_FLOAT_EQ(showAllFit({400, 480}, kCanvas).scale, 0.5f);
  // The width allows 0.5 and the height 1, so the picture is 240 high and leaves 480 − 240 = 240,
  // half of it on each side.
  EXPECT_FLOAT_EQ(showAllFit({400, 480}, kCanvas).offset.y, 120.0f);
}

}  // namespace
}  // namespace ro::sdl
