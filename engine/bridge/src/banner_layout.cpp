/*
 * Centres the banner on the output's bottom edge, its size multiplied by density and shrunk in
 * proportion when wider than the output.
 */
#include "ro/bridge/banner_layout.h"

#include <algorithm>
#include <cmath>

namespace ro::bridge {

PixelRect bannerRect(int outputWidth, int outputHeight, float density) {
  if (outputWidth <= 0 || outputHeight <= 0) return {};
  // The negated test also turns a NaN density into 1.
  if (!(density > 0)) density = 1;
  float w = kBannerWidth * density;
  float h = kBannerHeight * density;
  if (w > outputWidth) {
    h *= outputWidth / w;
    w = static_cast<float>(outputWidth);
  }
  PixelRect rect;
  rect.w = static_cast<int>(std::lround(w));
  rect.h = std::min(static_cast<int>(std::lround(h)), outputHeight);
  rect.x = (outputWidth - rect.w) / 2;
  rect.y = outputHeight - rect.h;
  return rect;
}

}  // namespace ro::bridge
