#include "geometry/vector2.h"

#include <cmath>
#include <limits>

// A degenerate edge must turn into a NaN axis that never separates, not into a trap.
static_assert(std::numeric_limits<float>::is_iec559, "the box test needs IEEE floats");

namespace game {

VECTOR2 Vec2Sub(VECTOR2& out, const VECTOR2& a, const VECTOR2& b) {
  out.x = a.x - b.x;
  out.y = a.y - b.y;
  return out;
}

float Vec2Dot(float& out, const VECTOR2& a, const VECTOR2& b) {
  out = a.x * b.x + a.y * b.y;
  return out;
}

float Vec2Length(float& out, const VECTOR2& a) {
  out = std::sqrt(a.x * a.x + a.y * a.y);
  return out;
}

VECTOR2 Vec2Div(VECTOR2& out, const VECTOR2& a, float s) {
  out.x = a.x / s;
  out.y = a.y / s;
  return out;
}

VECTOR2 Vec2Normalize(VECTOR2& out, const VECTOR2& a) {
  float length = 0.0f;
  Vec2Length(length, a);
  return Vec2Div(out, a, length);
}

}  // namespace game
