// Plain value types of the canvas: points, sizes, boxes, colours and the 2-D affine transform.
#pragma once

#include <cstdint>

namespace ro {

struct Vec2 {
  float x = 0;
  float y = 0;
};

struct Size {
  float w = 0;
  float h = 0;
};

// Axis-aligned box; boxes that only touch count as overlapping.
struct Rect {
  float minX = 0;
  float minY = 0;
  float maxX = 0;
  float maxY = 0;

  bool contains(Vec2 p) const { return p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY; }
  bool intersects(const Rect& o) const {
    return !(maxX < o.minX || o.maxX < minX || maxY < o.minY || o.maxY < minY);
  }
};

struct Color3 {
  std::uint8_t r = 255;
  std::uint8_t g = 255;
  std::uint8_t b = 255;
  bool operator==(const Color3&) const = default;
};

// Maps (x, y) to (a·x + c·y + tx, b·x + d·y + ty).
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // this · other: apply `other` first, then this.
  Affine operator*(const Affine& o) const {
    return {a * o.a + c * o.b,        b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d,        a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
};

}  // namespace ro
