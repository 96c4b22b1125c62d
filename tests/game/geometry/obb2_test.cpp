#include "geometry/obb2.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace game {
namespace {

using Quad = std::array<VECTOR2, 4>;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

OBB2 makeBox(const Quad& q) {
  OBB2 box;
  for (int i = 0; i < 4; ++i) {
    box.setVertex(i, q[i].x, q[i].y);
  }
  return box;
}

// Corners in the order the level scene lists a sprite's: (0, 0), (w, 0), (w, h), (0, h).
Quad rect(float x0, float y0, float x1, float y1) {
  return {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}};
}

// The shot as the level scene builds it: (0, 0), (0, 1), (1, 1), (1, 0) from its lower-left.
Quad shot(float x, float y) {
  return {{{x, y}, {x, y + 1.0f}, {x + 1.0f, y + 1.0f}, {x + 1.0f, y}}};
}

Quad point(float x, float y) { return {{{x, y}, {x, y}, {x, y}, {x, y}}}; }

// A 52 x 400 pipe body anchored at its bottom centre, placed at (400, 100) and turned by -45
// degrees (clockwise-positive, so it leans up and to the left).
constexpr double kPipeX = 400.0;
constexpr double kPipeY = 100.0;
constexpr double kPipeHalfWidth = 26.0;
constexpr double kPipeHeight = 400.0;
const double kHalfRoot2 = std::sqrt(0.5);

VECTOR2 pipeToScene(double lx, double ly) {
  const double rx = lx - kPipeHalfWidth;  // relative to the anchor
  // Rotating by theta maps (x, y) to (x cos + y sin, -x sin + y cos); here theta = -45.
  const double c = kHalfRoot2;
  const double s = -kHalfRoot2;
  return {static_cast<float>(kPipeX + rx * c + ly * s),
          static_cast<float>(kPipeY - rx * s + ly * c)};
}

Quad pipeBody() {
  const double w = 2.0 * kPipeHalfWidth;
  return {{pipeToScene(0, 0), pipeToScene(w, 0), pipeToScene(w, kPipeHeight),
           pipeToScene(0, kPipeHeight)}};
}

// The shot's lower-left corner is its nearest point to the body's right long edge, whose outward
// normal is (1, 1) / sqrt 2; place it that far outside (negative: inside) the edge's midpoint.
Quad shotByPipeEdge(double outside) {
  const VECTOR2 mid = pipeToScene(2.0 * kPipeHalfWidth, kPipeHeight / 2.0);
  const double off = outside * kHalfRoot2;
  return shot(static_cast<float>(static_cast<double>(mid.x) + off),
              static_cast<float>(static_cast<double>(mid.y) + off));
}

struct OverlapCase {
  std::string name;
  Quad a;
  Quad b;
  bool overlap;
};

std::vector<OverlapCase> overlapCases() {
  const Quad diamond{{{1, 0}, {0, 1}, {-1, 0}, {0, -1}}};
  // A triangle written as a quadrilateral whose first edge has zero length.
  const Quad triangle{{{0, 0}, {0, 0}, {2, 0}, {0, 2}}};
  const Quad apple = rect(0, 0, 20, 21);
  return {
      {"identical boxes", rect(0, 0, 1, 1), rect(0, 0, 1, 1), true},
      {"squares sharing an edge", rect(0, 0, 1, 1), rect(1, 0, 2, 1), true},
      {"squares a hundredth apart", rect(0, 0, 1, 1), rect(1.01f, 0, 2.01f, 1), false},
      {"squares sharing a corner only", rect(0, 0, 1, 1), rect(1, 1, 2, 2), true},
      {"small box inside a big one", rect(0, 0, 10, 10), rect(4, 4, 5, 5), true},
      {"crossing bars, no corner inside the other", rect(-2, -0.5f, 2, 0.5f),
       rect(-0.5f, -2, 0.5f, 2), true},
      {"diamond clear of a square in its bounding rectangle", diamond, rect(0.6f, 0.6f, 1, 1),
       false},
      {"diamond overlapping a square", diamond, rect(0.4f, 0.4f, 0.8f, 0.8f), true},
      {"zero-length edge, overlapping", triangle, rect(0.6f, 0.6f, 1.6f, 1.6f), true},
      {"zero-length edge, separated by the slanted edge", triangle, rect(1.1f, 1.1f, 2.1f, 2.1f),
       false},
      {"point inside a rectangle", apple, point(5, 7), true},
      {"point on a rectangle's edge", apple, point(20, 10), true},
      {"point on a rectangle's corner", apple, point(0, 21), true},
      {"point just outside a rectangle", apple, point(20.01f, 10), false},
      {"point beside a rectangle, within its height", apple, point(-3, 10), false},
      {"shot corner on the apple's right edge", apple, shot(20, 10), true},
      {"shot corner on the apple's top edge", apple, shot(7, 21), true},
      {"shot corner on the apple's top-right corner", apple, shot(20, 21), true},
      {"shot just right of the apple", apple, shot(20.01f, 10), false},
      {"shot just inside a turned pipe body", pipeBody(), shotByPipeEdge(-0.05), true},
      {"shot just outside a turned pipe body", pipeBody(), shotByPipeEdge(0.05), false},
      {"shot beside a turned pipe body's top corner, inside its bounding box", pipeBody(),
       shot(pipeToScene(52, 400).x + 1.5f, pipeToScene(52, 400).y - 1.2f), false},
  };
}

// The same outline listed from each start vertex, in both turning directions.
std::vector<Quad> orderings(const Quad& q) {
  std::vector<Quad> out;
  for (int start = 0; start < 4; ++start) {
    Quad forward;
    Quad backward;
    for (int i = 0; i < 4; ++i) {
      forward[i] = q[(start + i) % 4];
      backward[i] = q[(start + 4 - i) % 4];
    }
    out.push_back(forward);
    out.push_back(backward);
  }
  return out;
}

TEST(OBB2, OverlapTable) {
  for (const OverlapCase& c : overlapCases()) {
    SCOPED_TRACE(c.name);
    const std::vector<Quad> as = orderings(c.a);
    const std::vector<Quad> bs = orderings(c.b);
    int mismatches = 0;
    for (size_t i = 0; i < as.size(); ++i) {
      for (size_t j = 0; j < bs.size(); ++j) {
        const OBB2 a = makeBox(as[i]);
        const OBB2 b = makeBox(bs[j]);
        if (a.isCollidWithOBB(b) != c.overlap || b.isCollidWithOBB(a) != c.overlap) {
          ADD_FAILURE() << "ordering " << i << " of a, " << j << " of b";
          if (++mismatches == 3) {
            break;
          }
        }
      }
    }
  }
}

TEST(OBB2, AxesAreUnitNormalsInEdgeOrder) {
  const Quad parallelogram{{{0, 0}, {3, 4}, {3, 9}, {0, 5}}};
  const VECTOR2 expected[4] = {{0.8f, -0.6f}, {1, 0}, {-0.8f, 0.6f}, {-1, 0}};
  VECTOR2 axes[4];
  makeBox(parallelogram).getAxies(axes);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(axes[i].x, expected[i].x);
    EXPECT_FLOAT_EQ(axes[i].y, expected[i].y);
    const VECTOR2& from = parallelogram[i];
    const VECTOR2& to = parallelogram[(i + 1) % 4];
    EXPECT_NEAR(axes[i].x * (to.x - from.x) + axes[i].y * (to.y - from.y), 0.0f, 1e-6f);
  }
}

TEST(OBB2, ZeroLengthEdgeGivesNaNAxis) {
  VECTOR2 axes[4];
  makeBox({{{0, 0}, {2, 0}, {2, 0}, {0, 1}}}).getAxies(axes);
  EXPECT_TRUE(std::isnan(axes[1].x) && std::isnan(axes[1].y));
  EXPECT_FALSE(std::isnan(axes[0].x) || std::isnan(axes[2].x) || std::isnan(axes[3].x));
}

TEST(OBB2, ProjectionSpansTheVertices) {
  const OBB2 box = makeBox({{{1, 5}, {-2, 0}, {4, 1}, {0, -3}}});
  const Projection onX = box.getProjection({1, 0});
  EXPECT_EQ(onX.getMin(), -2.0f);
  EXPECT_EQ(onX.getMax(), 4.0f);
  const Projection onY = box.getProjection({0, -1});
  EXPECT_EQ(onY.getMin(), -5.0f);
  EXPECT_EQ(onY.getMax(), 3.0f);
}

TEST(OBB2, NewBoxIsAPointAtTheOrigin) {
  const OBB2 box;
  EXPECT_TRUE(box.isCollidWithOBB(makeBox(rect(-1, -1, 1, 1))));
  EXPECT_FALSE(box.isCollidWithOBB(makeBox(rect(1, 1, 2, 2))));
}

TEST(OBB2, SetVertexOverwritesOnlyThatVertex) {
  OBB2 box = makeBox(rect(0, 0, 1, 1));
  box.setVertex(2, 5, 5);
  const Projection p = box.getProjection({1, 0});
  EXPECT_EQ(p.getMin(), 0.0f);
  EXPECT_EQ(p.getMax(), 5.0f);
}

// Nothing here is meant to give a sensible answer, only to stay defined: no trap, no crash, and
// the answer does not depend on which box asks.
TEST(OBB2, NonFiniteVerticesStayHarmless) {
  const float big = std::numeric_limits<float>::max();
  const std::vector<Quad> odd = {
      {{{kNaN, 0}, {1, 0}, {1, 1}, {0, 1}}},
      {{{0, 0}, {1, 0}, {kNaN, kNaN}, {0, 1}}},
      {{{kInf, 0}, {1, 0}, {1, 1}, {0, 1}}},
      {{{-kInf, -kInf}, {kInf, -kInf}, {kInf, kInf}, {-kInf, kInf}}},
      {{{-big, -big}, {big, -big}, {big, big}, {-big, big}}},
      {{{1e-30f, 0}, {0, 0}, {0, 1e-30f}, {1e-30f, 1e-30f}}},
      point(kNaN, kNaN),
  };
  const std::vector<Quad> plain = {rect(0, 0, 1, 1), rect(100, 100, 120, 121), point(3, 3)};
  for (const Quad& q : odd) {
    const OBB2 a = makeBox(q);
    EXPECT_TRUE(a.isCollidWithOBB(a));
    for (const Quad& p : plain) {
      const OBB2 b = makeBox(p);
      EXPECT_EQ(a.isCollidWithOBB(b), b.isCollidWithOBB(a));
    }
  }
}

}  // namespace
}  // namespace game
