// Where the house banner goes: the standard 320 × 50 banner at the bottom centre of the window,
// measured against the real output, so with letterbox bars it lies over the game or in a bar.
#pragma once

namespace ro::bridge {

inline constexpr int kBannerWidth = 320;  // in window points; pixels at a density of 1
inline constexpr int kBannerHeight = 50;

// In output pixels, y down from the top row.
struct PixelRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool operator==(const PixelRect&) const = default;
};

// `density` is output pixels per window point (2 on a high-DPI display). A window narrower than
// the banner gets it scaled down to the window's width, keeping its proportions.
PixelRect bannerRect(int outputWidth, int outputHeight, float density = 1.0f);

}  // namespace ro::bridge
