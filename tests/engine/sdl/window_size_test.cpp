// The window's size on SDL's offscreen video driver (one 1024 × 768 screen): where it opens, and
// its limits: dragged smaller than half the canvas it stops there, so the letterboxed canvas
// stays readable and its buttons hittable.
#include <cstdlib>
#include <optional>

#include "ro/sdl/sdl_window.h"
#include "sdl_fixture.h"

namespace ro::sdl::test {
namespace {

struct Sizes {
  Size canvas;
  int askedW, askedH;  // what the window is dragged to
  int gotW, gotH;      // what it then is
};

class WindowSizeTest : public ::testing::TestWithParam<Sizes> {
 protected:
  WindowSizeTest()
      : context((::setenv("SDL_VIDEODRIVER", "offscreen", 0), SdlSubsystems{.video = true})) {}
  SdlContext context;
};

TEST_P(WindowSizeTest, NeverSmallerThanHalfTheCanvas) {
  const Sizes& s = GetParam();
  ASSERT_TRUE(context.ok()) << *context.error();
  WindowOptions options;
  options.assetRoot = fixtureAssets();
  options.canvas = s.canvas;
  SdlWindow window(options);
  ASSERT_EQ(window.open(), std::nullopt);
  SDL_SetWindowSize(window.window(), s.askedW, s.askedH);
  int w = 0, h = 0;
  SDL_GetWindowSize(window.window(), &w, &h);
  EXPECT_EQ(w, s.gotW);
  EXPECT_EQ(h, s.gotH);
}

INSTANTIATE_TEST_SUITE_P(
    Drags, WindowSizeTest,
    ::testing::Values(Sizes{{800, 480}, 60, 36, 400, 240},    // the game's canvas, far below
                      Sizes{{800, 480}, 399, 239, 400, 240},  // one pixel below
                      Sizes{{800, 480}, 400, 240, 400, 240},  // the minimum itself
                      Sizes{{800, 480}, 1000, 200, 1000, 240},
                      Sizes{{800, 480}, 640, 384, 640, 384},
                      Sizes{{640, 360}, 100, 100, 320, 180}),  // follows the canvas
    [](const auto& info) {
      const Sizes& s = info.param;
      return std::to_string(static_cast<int>(s.canvas.w)) + "x" +
             std::to_string(static_cast<int>(s.canvas.h)) + "_dragged_to_" +
             std::to_string(s.askedW) + "x" + std::to_string(s.askedH);
    });

// Something that ignores the window's minimum (another program, a bare X server without a window
// manager) may squeeze it to a pixel: what is kept for the next start is the minimum.
TEST(WindowKept, AWindowSqueezedBelowTheMinimumIsKeptAtTheMinimum) {
  SdlContext context((::setenv("SDL_VIDEODRIVER", "offscreen", 0), SdlSubsystems{.video = true}));
  ASSERT_TRUE(context.ok()) << *context.error();
  WindowOptions options;
  options.assetRoot = fixtureAssets();
  SdlWindow window(options);
  ASSERT_EQ(window.open(), std::nullopt);
  SDL_SetWindowMinimumSize(window.window(), 1, 1);
  SDL_SetWindowSize(window.window(), 1, 1);
  int w = 0, h = 0;
  SDL_GetWindowSize(window.window(), &w, &h);
  ASSERT_EQ(w, 1) << "squeezed";
  const WindowPlacement kept = window.placement();
  EXPECT_EQ(kept.w, 400);
  EXPECT_EQ(kept.h, 240);
}

struct OpenCase {
  const char* name;
  std::optional<WindowPlacement> remembered;
  bool forceFullscreen;  // --fullscreen
  WindowPlacement want;  // placement() once open
  int w, h;              // the window's size once open
};

class WindowOpenTest : public ::testing::TestWithParam<OpenCase> {
 protected:
  WindowOpenTest()
      : context((::setenv("SDL_VIDEODRIVER", "offscreen", 0), SdlSubsystems{.video = true})) {}
  SdlContext context;
};

// And leaving full screen goes back to the windowed place.
TEST_P(WindowOpenTest, OpensWhereItWasLeftOnTheScreensPresent) {
  const OpenCase& c = GetParam();
  ASSERT_TRUE(context.ok()) << *context.error();
  WindowOptions options;
  options.assetRoot = fixtureAssets();
  options.fullscreen = c.forceFullscreen;
  SdlWindow window(options);
  ASSERT_EQ(window.open(), std::nullopt);
  if (c.remembered) window.place(*c.remembered);
  EXPECT_EQ(window.placement(), c.want);
  int w = 0, h = 0;
  SDL_GetWindowSize(window.window(), &w, &h);
  EXPECT_EQ(w, c.w);
  EXPECT_EQ(h, c.h);
  window.setFullscreen(false);
  WindowPlacement windowed = c.want;
  windowed.fullscreen = false;
  EXPECT_EQ(window.placement(), windowed);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, WindowOpenTest,
    ::testing::Values(
        OpenCase{"FirstStart", std::nullopt, false, {112, 144, 800, 480, false}, 800, 480},
        OpenCase{"Remembered",
                 WindowPlacement{30, 40, 640, 400, false},
                 false,
                 {30, 40, 640, 400, false},
                 640,
                 400},
        OpenCase{"RememberedOffTheScreen",
                 WindowPlacement{-3000, 40, 1600, 960, false},
                 false,
                 {0, 0, 1024, 768, false},
                 1024,
                 768},
        OpenCase{"RememberedFullScreen",
                 WindowPlacement{30, 40, 640, 400, true},
                 false,
                 {30, 40, 640, 400, true},
                 1024,
                 768},
        OpenCase{"ForcedFullScreen",
                 WindowPlacement{30, 40, 640, 400, false},
                 true,
                 {30, 40, 640, 400, true},
                 1024,
                 768},
        OpenCase{"ForcedFullScreenAtAFirstStart",
                 std::nullopt,
                 true,
                 {112, 144, 800, 480, true},
                 1024,
                 768}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ro::sdl::test
