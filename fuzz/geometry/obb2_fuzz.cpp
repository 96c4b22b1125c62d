// Two boxes from 16 raw floats (NaN and infinities included); checks what must hold for any input.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "geometry/obb2.h"

namespace {

using game::OBB2;

// Finite, and neither so large that squares overflow nor so small that they underflow, so every
// edge is either exactly zero or has a normal length. Only then is the answer independent of
// the order the vertices are listed in: elsewhere a projection can mix NaN and numbers, and
// which of them it starts from decides its ends.
bool tame(float v) {
  const float magnitude = std::fabs(v);
  return magnitude == 0.0f || (magnitude >= 1e-3f && magnitude <= 1e6f);
}

OBB2 boxFrom(const float* xy, int start, bool reversed) {
  OBB2 box;
  for (int i = 0; i < 4; ++i) {
    const int k = reversed ? (start + 4 - i) % 4 : (start + i) % 4;
    box.setVertex(i, xy[2 * k], xy[2 * k + 1]);
  }
  return box;
}

OBB2 pointAt(float x, float y) {
  OBB2 box;
  for (int i = 0; i < 4; ++i) box.setVertex(i, x, y);
  return box;
}

void check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  float v[16] = {};
  std::memcpy(v, data, size < sizeof v ? size : sizeof v);

  const OBB2 a = boxFrom(v, 0, false);
  const OBB2 b = boxFrom(v + 8, 0, false);
  const bool ab = a.isCollidWithOBB(b);

  // Both boxes are projected on the same eight axes whichever asks, and the interval test is
  // symmetric, so the answer is too.
  check(ab == b.isCollidWithOBB(a));

  // A projection's ends never cross (or are both NaN), so a box always meets itself and each of
  // its own vertices.
  check(a.isCollidWithOBB(a));
  check(b.isCollidWithOBB(b));
  for (int k = 0; k < 4; ++k) {
    check(a.isCollidWithOBB(pointAt(v[2 * k], v[2 * k + 1])));
  }

  bool allTame = true;
  for (float f : v) allTame = allTame && tame(f);
  if (allTame) {
    for (int start = 0; start < 4; ++start) {
      for (bool reversed : {false, true}) {
        check(boxFrom(v, start, reversed).isCollidWithOBB(boxFrom(v + 8, 3 - start, !reversed)) ==
              ab);
      }
    }
  }
  return 0;
}
