/*
 * Checks the vector helpers, which write their result through the first argument and also return
 * it. The output may be the same object as an input, and a zero divisor gives infinity or NaN.
 */
#include "geometry/vector2.h"

#include <gtest/gtest.h>

#include <cmath>

namespace game {
namespace {

TEST(Vector2, SubtractsIntoEitherInput) {
  VECTOR2 a{5.0f, 7.0f};
  const VECTOR2 b{2.0f, 3.0f};
  const VECTOR2 returned = Vec2Sub(a, a, b);
  EXPECT_EQ(a.x, 3.0f);
  EXPECT_EQ(a.y, 4.0f);
  EXPECT_EQ(returned.x, a.x);
  EXPECT_EQ(returned.y, a.y);

  const VECTOR2 c{5.0f, 7.0f};
  VECTOR2 d{2.0f, 3.0f};
  // Here the output is the subtrahend: 5 - 2 and 7 - 3 must still come from the old values.
  Vec2Sub(d, c, d);
  EXPECT_EQ(d.x, 3.0f);
  EXPECT_EQ(d.y, 4.0f);
}

TEST(Vector2, DotAndLength) {
  float dot = 0.0f;
  EXPECT_EQ(Vec2Dot(dot, VECTOR2{3.0f, 4.0f}, VECTOR2{-2.0f, 0.5f}), -4.0f);
  EXPECT_EQ(dot, -4.0f);

  float length = 0.0f;
  EXPECT_EQ(Vec2Length(length, VECTOR2{3.0f, -4.0f}), 5.0f);
  EXPECT_EQ(length, 5.0f);
}

TEST(Vector2, DividesAndNormalisesInPlace) {
  VECTOR2 v{3.0f, 4.0f};
  const VECTOR2 halved = Vec2Div(v, v, 2.0f);
  EXPECT_EQ(v.x, 1.5f);
  EXPECT_EQ(v.y, 2.0f);
  EXPECT_EQ(halved.x, 1.5f);

  // v is now (1.5, 2) with length 2.5, giving 0.6 and 0.8. The length has to be taken before x is
  // overwritten.
  const VECTOR2 unit = Vec2Normalize(v, v);
  EXPECT_FLOAT_EQ(v.x, 0.6f);
  EXPECT_FLOAT_EQ(v.y, 0.8f);
  EXPECT_EQ(unit.x, v.x);
  EXPECT_EQ(unit.y, v.y);
}

// A degenerate edge relies on this: its axis must come out NaN, not zero.
TEST(Vector2, ZeroLengthNormalisesToNaN) {
  VECTOR2 v{0.0f, 0.0f};
  Vec2Normalize(v, v);
  EXPECT_TRUE(std::isnan(v.x));
  EXPECT_TRUE(std::isnan(v.y));

  VECTOR2 w;
  // 1/0 is infinite, but 0/0 is NaN.
  Vec2Div(w, VECTOR2{1.0f, 0.0f}, 0.0f);
  EXPECT_TRUE(std::isinf(w.x));
  EXPECT_TRUE(std::isnan(w.y));
}

}  // namespace
}  // namespace game
