// Sine and cosine of an angle in degrees, computed the same to the last bit on every platform.
//
// The C libraries differ in the last bit of sin and cos (glibc and musl disagree on about one
// angle in sixteen at double precision), and a rotated box decides what a shot strikes, so a run
// proven by one build must be computed the same by the other. These use only IEEE additions and
// multiplications, exact at the quarter turns.
#pragma once

namespace ro {

struct SinCos {
  double s = 0;
  double c = 1;
};

// Within an ulp or so of the true values; exact (0, ±1) at every multiple of 90 degrees.
SinCos sinCosDegrees(double degrees);

}  // namespace ro
