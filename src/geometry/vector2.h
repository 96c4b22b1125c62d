// The plain 2-D float vector of the collision code and the small functions on it.
#pragma once

namespace game {

struct VECTOR2 {
  float x = 0.0f;
  float y = 0.0f;
};

// Each function stores its result through `out` and also returns it. x is stored before y is
// computed, so `out` may be one of the inputs.
VECTOR2 Vec2Sub(VECTOR2& out, const VECTOR2& a, const VECTOR2& b);
float Vec2Dot(float& out, const VECTOR2& a, const VECTOR2& b);
float Vec2Length(float& out, const VECTOR2& a);
// Division by zero is not guarded: it gives infinities or NaN, which the box test relies on.
VECTOR2 Vec2Div(VECTOR2& out, const VECTOR2& a, float s);
// A zero-length vector normalises to NaN components.
VECTOR2 Vec2Normalize(VECTOR2& out, const VECTOR2& a);

}  // namespace game
