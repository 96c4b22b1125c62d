// Where the window opens: the first start's size for the screen, and a remembered place brought
// onto the screens present now.
#include "ro/sdl/window_placement.h"

#include <gtest/gtest.h>

#include <vector>

namespace ro::sdl::test {
namespace {

// Checks the two placement calculations on plain rectangles, without opening a window. One table
// gives firstPlacement a screen and the place it must choose; the other gives placeOnScreens a
// remembered place and a fixed pair of screens. Both compare results as text, so a failure prints
// position, size and full-screen state together.
constexpr Size kCanvas{800, 480};
constexpr Size kMinimum{400, 240};

std::string text(const WindowPlacement& p) {
  return std::to_string(p.x) + "," + std::to_string(p.y) + " " + std::to_string(p.w) + "x" +
         std::to_string(p.h) + (p.fullscreen ? " full" : "");
}

struct FirstCase {
  SDL_Rect screen;
  WindowPlacement want;
};

TEST(FirstPlacement, TheLargestWholeMultipleOfTheCanvasWithinMostOfTheScreenCentred) {
  // At 3840 × 2160, 85 % is 3264 × 1836: four times the canvas is 1920 high, so three times is the
  // most that fits, and x is (3840 - 2400) / 2 = 720. When the screen is smaller than the canvas
  // the same centring goes negative: (640 - 800) / 2 = -80.
  const FirstCase cases[] = {
      {{0, 0, 1024, 768}, {112, 144, 800, 480}},
      {{0, 0, 1920, 1080}, {560, 300, 800, 480}},   // 85 %: 1632 × 918, not twice the canvas
      {{0, 0, 1920, 1200}, {160, 120, 1600, 960}},  // 1632 × 1020: twice, just
      {{0, 0, 2560, 1440}, {480, 240, 1600, 960}},
      {{0, 0, 3840, 2160}, {720, 360, 2400, 1440}},
      {{1920, 0, 2560, 1440}, {2400, 240, 1600, 960}},  // a second screen: centred on it
      {{0, 0, 900, 600}, {50, 60, 800, 480}},           // 85 % is smaller than the canvas
      {{0, 0, 640, 400}, {-80, -40, 800, 480}},
  };
  for (const FirstCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.screen.w) + "x" + std::to_string(c.screen.h));
    EXPECT_EQ(text(firstPlacement(kCanvas, c.screen)), text(c.want));
  }
}

struct RecallCase {
  const char* name;
  WindowPlacement remembered;
  WindowPlacement want;
};

TEST(PlaceOnScreens, ARememberedPlaceIsKeptOnAScreenPresentAndFittedToIt) {
  // The screens lie side by side and differ in height. The window hanging off the edge keeps its
  // size and moves back to x = 1920 - 800 and y = 1040 - 480; one that touches no screen is
  // centred on the first, at x = (1920 - 800) / 2 = 560.
  const std::vector<SDL_Rect> screens = {{0, 0, 1920, 1040}, {1920, 0, 1280, 1024}};
  const RecallCase cases[] = {
      {"Kept", {100, 80, 1600, 960, false}, {100, 80, 1600, 960, false}},
      {"KeptFullScreen", {100, 80, 800, 480, true}, {100, 80, 800, 480, true}},
      {"OnTheSecondScreen", {2000, 100, 800, 480, false}, {2000, 100, 800, 480, false}},
      {"HangingOffTheRightEdge", {1500, 700, 800, 480, false}, {1120, 560, 800, 480, false}},
      {"LargerThanItsScreen", {1950, 10, 2400, 1440, false}, {1920, 0, 1280, 1024, false}},
      {"BelowTheSmallest", {100, 100, 100, 60, false}, {100, 100, 400, 240, false}},
      {"OnAScreenSinceUnplugged", {4000, 200, 800, 480, true}, {560, 280, 800, 480, true}},
      {"AboveAndLeftOfEveryScreen", {-900, -700, 800, 480, false}, {560, 280, 800, 480, false}},
  };
  for (const RecallCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(text(placeOnScreens(c.remembered, screens, kMinimum)), text(c.want));
  }
  // Smaller than kMinimum on purpose: with no screens even the minimum size is not applied.
  const WindowPlacement any{5, 6, 7, 8, true};
  EXPECT_EQ(placeOnScreens(any, {}, kMinimum), any) << "no screens to go by";
}

// Under a window manager the content has a frame round it (here openbox's: a 20-point title bar,
// 1-point sides and a 5-point bottom edge), and the whole frame must be on the screen.
TEST(PlaceOnScreens, TheWindowsFrameIsOnTheScreenToo) {
  const std::vector<SDL_Rect> screens = {{0, 0, 1920, 1200}};
  const FrameExtents frame{20, 1, 5, 1};
  const RecallCase cases[] = {
      {"KeptWithRoomForItsFrame", {160, 120, 1600, 960, false}, {160, 120, 1600, 960, false}},
      {"LargerThanTheScreen", {0, 0, 2400, 1440, false}, {1, 20, 1918, 1175, false}},
      {"TitleBarAboveTheTop", {300, 5, 800, 480, false}, {300, 20, 800, 480, false}},
      {"BottomEdgeBelowTheBottom", {300, 800, 800, 398, false}, {300, 797, 800, 398, false}},
      {"ExactlyTheScreenLessItsFrame", {1, 20, 1918, 1175, false}, {1, 20, 1918, 1175, false}},
  };
  for (const RecallCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(text(placeOnScreens(c.remembered, screens, kMinimum, frame)), text(c.want));
  }
}

}  // namespace
}  // namespace ro::sdl::test
