// A convex quadrilateral given by four vertices in outline order (either turn), tested for
// overlap with another by separating axes. Touching counts as overlapping.
#pragma once

#include "geometry/projection.h"
#include "geometry/vector2.h"

namespace game {

class OBB2 {
 public:
  // All four vertices start at the origin; the caller sets them before a test.
  OBB2() = default;

  // index is 0 … 3; only debug builds check it.
  void setVertex(int index, float x, float y);

  // Axis i is the unit normal of the edge from vertex i to vertex (i + 1) mod 4. A zero-length
  // edge gives an axis of NaN, on which nothing separates.
  void getAxies(VECTOR2 axes[4]) const;
  Projection getProjection(const VECTOR2& axis) const;
  bool isCollidWithOBB(const OBB2& other) const;

 private:
  VECTOR2 vertices_[4];
};

}  // namespace game
