/*
 * Checks a one-dimensional interval: it keeps its two ends, and overlap() counts touching ends as
 * overlapping. Each pair in the table is asked from both sides, as the answer must not depend on
 * the order.
 */
#include "geometry/projection.h"

#include <gtest/gtest.h>

#include <limits>

namespace game {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct OverlapCase {
  const char* name;
  Projection a;
  Projection b;
  bool overlap;
};

// Comparisons with NaN are false, so a NaN end cannot separate two intervals. In the last two rows
// only the finite end decides: 1 lies below 2 and separates, 2.5 does not.
const OverlapCase kOverlapCases[] = {
    {"disjoint, a left of b", {0.0f, 1.0f}, {2.0f, 3.0f}, false},
    {"disjoint, a right of b", {4.0f, 5.0f}, {2.0f, 3.0f}, false},
    {"a's end touches b's start", {0.0f, 2.0f}, {2.0f, 3.0f}, true},
    {"a's start touches b's end", {3.0f, 4.0f}, {2.0f, 3.0f}, true},
    {"partly overlapping", {0.0f, 2.5f}, {2.0f, 3.0f}, true},
    {"a inside b", {2.2f, 2.8f}, {2.0f, 3.0f}, true},
    {"identical", {2.0f, 3.0f}, {2.0f, 3.0f}, true},
    {"same single point", {1.0f, 1.0f}, {1.0f, 1.0f}, true},
    {"different single points", {1.0f, 1.0f}, {1.5f, 1.5f}, false},
    {"unbounded reaches a far interval", {-kInf, kInf}, {1e30f, 1e31f}, true},
    {"NaN interval against a far one", {kNaN, kNaN}, {1e30f, 1e31f}, true},
    {"two NaN intervals", {kNaN, kNaN}, {kNaN, kNaN}, true},
    // Each comparison on its own: a finite end can still separate.
    {"NaN start, finite end below b", {kNaN, 1.0f}, {2.0f, 3.0f}, false},
    {"NaN start, finite end inside b", {kNaN, 2.5f}, {2.0f, 3.0f}, true},
};

TEST(Projection, KeepsItsEnds) {
  // Being constexpr, this also requires the constructor to work at compile time.
  constexpr Projection p(-1.5f, 2.0f);
  EXPECT_EQ(p.getMin(), -1.5f);
  EXPECT_EQ(p.getMax(), 2.0f);
}

TEST(Projection, OverlapTable) {
  for (const OverlapCase& c : kOverlapCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.a.overlap(c.b), c.overlap);
    EXPECT_EQ(c.b.overlap(c.a), c.overlap);
  }
}

}  // namespace
}  // namespace game
