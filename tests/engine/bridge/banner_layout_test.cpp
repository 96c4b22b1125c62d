/*
 * Checks where bannerRect() puts the banner for several output sizes and densities, and that with
 * bars above and below it stays off the canvas.
 */
#include "ro/bridge/banner_layout.h"

#include <gtest/gtest.h>

#include <ostream>

#include "ro/sdl/letterbox.h"

namespace ro::bridge {

std::ostream& operator<<(std::ostream& out, const PixelRect& r) {
  return out << "(" << r.x << ", " << r.y << ", " << r.w << " x " << r.h << ")";
}

namespace {

struct Placement {
  const char* name;
  int width;
  int height;
  float density;
  PixelRect expected;
};

// The banner is 320 x 50 times the density, centred at the bottom: 1600 x 960 at density 2 gives
// 640 x 100 at x (1600 - 640) / 2 = 480, y 960 - 100 = 860. A 300-wide output shrinks it in
// proportion: 50 * 300 / 320 = 46.9, so 47 high.
const Placement kPlacements[] = {
    {"Canvas800x480", 800, 480, 1, {240, 430, 320, 50}},
    {"HighDpiDouble1600x960", 1600, 960, 2, {480, 860, 640, 100}},
    {"LargeWindow1600x960", 1600, 960, 1, {640, 910, 320, 50}},
    {"BarsAtTheSides1000x480", 1000, 480, 1, {340, 430, 320, 50}},
    {"BarsTopAndBottom800x800", 800, 800, 1, {240, 750, 320, 50}},
    {"NarrowerThanTheBanner300x200", 300, 200, 1, {0, 153, 300, 47}},
    {"NoOutput", 0, 0, 1, {}},
};

class BannerLayoutTest : public ::testing::TestWithParam<Placement> {};

TEST_P(BannerLayoutTest, BottomCentreOfTheOutput) {
  const Placement& p = GetParam();
  EXPECT_EQ(bannerRect(p.width, p.height, p.density), p.expected);
}

INSTANTIATE_TEST_SUITE_P(Windows, BannerLayoutTest, ::testing::ValuesIn(kPlacements),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BannerLayout, WithBarsAboveAndBelowTheBannerSitsInTheBottomBar) {
  const PixelRect banner = bannerRect(800, 800);
  // The scale is 1 and the canvas starts (800 - 480) / 2 = 160 down, so it ends at 640, above the
  // banner's top at 750.
  const sdl::Letterbox fit = sdl::showAllFit({800, 800}, {800, 480});
  const float canvasBottom = fit.offset.y + 480 * fit.scale;
  EXPECT_GE(static_cast<float>(banner.y), canvasBottom);
}

}  // namespace
}  // namespace ro::bridge
