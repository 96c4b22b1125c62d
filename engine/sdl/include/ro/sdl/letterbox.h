// The show-all fit: the canvas scaled uniformly by the smaller of the two window-to-canvas
// ratios and centred, with bars on the other axis. Window points have y down, canvas points y up.
#pragma once

#include "ro/geometry.h"

namespace ro::sdl {

struct Letterbox {
  float scale = 1;
  Vec2 offset;  // window point of the canvas's top-left corner
};

Letterbox showAllFit(Size window, Size canvas);

// A point on the bars lands outside 0…w × 0…h, where the game's hit tests reject it.
Vec2 windowToCanvas(Vec2 windowPoint, Size window, Size canvas);

// Once a logical size is set SDL reports mouse positions in canvas pixels (y down) and finger
// positions as fractions of the canvas (clamped to 0…1): the letterbox is already taken out.
inline Vec2 logicalToCanvas(float x, float y, Size canvas) { return {x, canvas.h - y}; }

}  // namespace ro::sdl
