#include "ro/angle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace ro {
namespace {

// A reference with eleven more bits than a double, so its own rounding does not count.
long double referenceSin(double degrees) {
  return std::sin(static_cast<long double>(degrees) * std::numbers::pi_v<long double> / 180);
}
long double referenceCos(double degrees) {
  return std::cos(static_cast<long double>(degrees) * std::numbers::pi_v<long double> / 180);
}

TEST(SinCosDegrees, QuarterTurnsAreExact) {
  struct Case {
    double degrees, s, c;
  };
  const Case cases[] = {{0, 0, 1},   {90, 1, 0},   {180, 0, -1},  {270, -1, 0},
                        {360, 0, 1}, {-90, -1, 0}, {-180, 0, -1}, {-270, 1, 0},
                        {720, 0, 1}, {-720, 0, 1}, {450, 1, 0},   {-450, -1, 0}};
  for (const Case& k : cases) {
    const SinCos t = sinCosDegrees(k.degrees);
    EXPECT_EQ(t.s, k.s) << k.degrees;
    EXPECT_EQ(t.c, k.c) << k.degrees;
  }
}

// The game's leaning pipes: sin and cos of ±45 agree to the last bit of a float.
TEST(SinCosDegrees, FortyFiveDegreesIsTheHalfDiagonal) {
  const float half = static_cast<float>(std::numbers::sqrt2 / 2);
  for (double d : {45.0, -45.0, 135.0, -135.0, 315.0}) {
    const SinCos t = sinCosDegrees(d);
    EXPECT_EQ(std::fabs(static_cast<float>(t.s)), half) << d;
    EXPECT_EQ(std::fabs(static_cast<float>(t.c)), half) << d;
  }
}

// The reduction in degrees is exact, so the error stays that of one turn however far the angle.
TEST(SinCosDegrees, WithinAboutAnUlpOverManyTurns) {
  for (int i = -1440000; i <= 1440000; i += 7) {
    const double d = i * 0.0005;
    const SinCos t = sinCosDegrees(d);
    EXPECT_NEAR(t.s, static_cast<double>(referenceSin(d)), 3e-16) << d;
    EXPECT_NEAR(t.c, static_cast<double>(referenceCos(d)), 3e-16) << d;
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(SinCosDegrees, RepeatsEveryTurnAndMirrorsAtZero) {
  // Angles as the nodes hold them (floats), to which whole turns add exactly.
  for (double d : {1.0f, 12.5f, 44.999f, 45.001f, 89.75f, 100.25f, 200.0f, 333.3f}) {
    const SinCos t = sinCosDegrees(d);
    EXPECT_EQ(sinCosDegrees(d + 360).s, t.s) << d;
    EXPECT_EQ(sinCosDegrees(d - 720).c, t.c) << d;
    EXPECT_EQ(sinCosDegrees(-d).s, -t.s) << d;
    EXPECT_EQ(sinCosDegrees(-d).c, t.c) << d;
  }
}

TEST(SinCosDegrees, NotFiniteGivesNotANumber) {
  EXPECT_TRUE(std::isnan(sinCosDegrees(INFINITY).s));
  EXPECT_TRUE(std::isnan(sinCosDegrees(NAN).c));
}

}  // namespace
}  // namespace ro
