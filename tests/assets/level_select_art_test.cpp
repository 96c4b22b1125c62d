// The level select's buttons are the apples its background draws: each apple's box, where a touch
// opens the level and the focus frame stands, holds the whole apple and not much more.
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "menus/level1_scene.h"
#include "ro/sdl/handles.h"
#include "ro/sdl/sdl_context.h"

namespace {

using game::Level1Scene;

// The outline every sprite is drawn with (#2b2d42), give or take its antialiasing.
bool isInk(const SDL_Color& c) {
  return std::abs(c.r - 0x2b) + std::abs(c.g - 0x2d) + std::abs(c.b - 0x42) < 60;
}

struct PixelBox {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;  // inclusive, in image pixels (y down)
  bool empty() const { return x1 < x0; }
};

TEST(LevelSelectArt, EachApplesBoxHoldsTheWholeAppleDrawnBehindItsNumber) {
  ro::sdl::SdlContext sdl;
  ASSERT_TRUE(sdl.ok());
  const auto path = std::filesystem::path(RO_ASSET_DIR) / "lv/1/bg.png";
  ro::sdl::SurfacePtr loaded(IMG_Load(path.c_str()));
  ASSERT_TRUE(loaded) << IMG_GetError();
  ro::sdl::SurfacePtr bg(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ABGR8888, 0));
  ASSERT_TRUE(bg);
  auto pixel = [&](int x, int y) {
    const auto* p = static_cast<const Uint8*>(bg->pixels) + y * bg->pitch + x * 4;
    return SDL_Color{p[0], p[1], p[2], p[3]};
  };

  // The box in image pixels: canvas y is up, the image's rows go down.
  const ro::Size size = Level1Scene::kAppleSize;
  const ro::Vec2 anchor = Level1Scene::kAppleAnchor;
  // Around it, short of the next apple and of the panel's edge.
  constexpr int kAround = 8;
  constexpr int kSlack = 3;  // the box may be this much wider than the ink on each side
  for (int level = 1; level <= 10; ++level) {
    SCOPED_TRACE(level);
    const ro::Vec2 at = Level1Scene::numberPosition(level);
    const int left = static_cast<int>(at.x - anchor.x * size.w);
    const int right = static_cast<int>(at.x + (1 - anchor.x) * size.w);
    const int top = static_cast<int>(480 - (at.y + (1 - anchor.y) * size.h));
    const int bottom = static_cast<int>(480 - (at.y - anchor.y * size.h));
    PixelBox ink;
    for (int y = top - kAround; y < bottom + kAround; ++y) {
      for (int x = left - kAround; x < right + kAround; ++x) {
        if (!isInk(pixel(x, y))) continue;
        ink = {std::min(ink.x0, x), std::min(ink.y0, y), std::max(ink.x1, x), std::max(ink.y1, y)};
      }
    }
    ASSERT_FALSE(ink.empty()) << "no apple drawn there";
    EXPECT_GE(ink.x0, left);
    EXPECT_LT(ink.x1, right);
    EXPECT_GE(ink.y0, top) << "the leaf";
    EXPECT_LT(ink.y1, bottom);
    EXPECT_LE(ink.x0 - left, kSlack);
    EXPECT_LE(right - 1 - ink.x1, kSlack);
    EXPECT_LE(ink.y0 - top, kSlack);
    EXPECT_LE(bottom - 1 - ink.y1, kSlack);
  }
}

}  // namespace
