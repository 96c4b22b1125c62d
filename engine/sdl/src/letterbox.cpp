/*
 * Fits a canvas into a window at one scale, centred with bars on the spare axis, and maps window
 * points back by undoing offset, then scale.
 */
#include "ro/sdl/letterbox.h"

#include <algorithm>

namespace ro::sdl {

Letterbox showAllFit(Size window, Size canvas) {
  if (canvas.w <= 0 || canvas.h <= 0 || window.w <= 0 || window.h <= 0) return {};
  // A 400x200 canvas in an 800x600 window gets min(2, 3) = 2, so the offset is (0, 100).
  const float scale = std::min(window.w / canvas.w, window.h / canvas.h);
  return {scale, {(window.w - canvas.w * scale) / 2, (window.h - canvas.h * scale) / 2}};
}

Vec2 windowToCanvas(Vec2 windowPoint, Size window, Size canvas) {
  const Letterbox fit = showAllFit(window, canvas);
  const float x = (windowPoint.x - fit.offset.x) / fit.scale;
  const float y = (windowPoint.y - fit.offset.y) / fit.scale;
  return logicalToCanvas(x, y, canvas);
}

}  // namespace ro::sdl
