#include "ro/angle.h"

#include <cmath>
#include <numbers>

namespace ro {

namespace {

// Minimax polynomials for sin and cos on [-π/4, π/4], with the coefficients of the freely
// distributed fdlibm (Sun Microsystems, 1993: "Permission to use, copy, modify, and distribute
// this software is freely granted, provided that this notice is preserved").
constexpr double S1 = -1.66666666666666324348e-01;
constexpr double S2 = 8.33333333332248946124e-03;
constexpr double S3 = -1.98412698298579493134e-04;
constexpr double S4 = 2.75573137070700676789e-06;
constexpr double S5 = -2.50507602534068634195e-08;
constexpr double S6 = 1.58969099521155010221e-10;

constexpr double C1 = 4.16666666666666019037e-02;
constexpr double C2 = -1.38888888888741095749e-03;
constexpr double C3 = 2.48015872894767294178e-05;
constexpr double C4 = -2.75573143513906633035e-07;
constexpr double C5 = 2.08757232129817482790e-09;
constexpr double C6 = -1.13596475577881948265e-11;

double sinNear(double x) {
  const double z = x * x;
  const double r = S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)));
  return x + x * z * (S1 + z * r);
}

double cosNear(double x) {
  const double z = x * x;
  const double r = z * (C1 + z * (C2 + z * (C3 + z * (C4 + z * (C5 + z * C6)))));
  const double hz = 0.5 * z;
  const double w = 1.0 - hz;
  return w + (((1.0 - w) - hz) + z * r);
}

}  // namespace

SinCos sinCosDegrees(double degrees) {
  if (!std::isfinite(degrees)) return {NAN, NAN};
  // A negative angle is its mirror image: sin(−a) = −sin(a). fmod and the subtractions of whole
  // quarter turns below are exact, so the reduction adds no error of its own.
  if (degrees < 0) {
    const SinCos mirrored = sinCosDegrees(-degrees);
    return {-mirrored.s, mirrored.c};
  }
  const double d = std::fmod(degrees, 360.0);
  int quarter = static_cast<int>(d / 90.0);
  if (quarter > 3) quarter = 3;
  double rest = d - 90.0 * quarter;  // 0 ≤ rest < 90
  double s = 0;
  double c = 1;
  if (rest <= 45.0) {
    const double x = rest * (std::numbers::pi / 180.0);
    s = sinNear(x);
    c = cosNear(x);
  } else {
    const double x = (90.0 - rest) * (std::numbers::pi / 180.0);
    s = cosNear(x);
    c = sinNear(x);
  }
  switch (quarter) {
    case 1:
      return {c, -s};
    case 2:
      return {-s, -c};
    case 3:
      return {-c, s};
    default:
      return {s, c};
  }
}

}  // namespace ro
