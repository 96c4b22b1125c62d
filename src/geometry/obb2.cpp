/*
 * Decides overlap by projecting both quadrilaterals onto the edge normals of each and looking for
 * an axis where the intervals leave a gap.
 */
#include "geometry/obb2.h"

#include <cassert>

namespace game {

void OBB2::setVertex(int index, float x, float y) {
  assert(index >= 0 && index < 4);
  vertices_[index].x = x;
  vertices_[index].y = y;
}

void OBB2::getAxies(VECTOR2 axes[4]) const {
  for (int i = 0; i < 4; ++i) {
    VECTOR2 edge;
    // The index wraps, so vertex 3 pairs with vertex 0. For (0,0) and (4,0) the edge is (-4,0),
    // normalised (-1,0), and the axis (0,-1).
    Vec2Sub(edge, vertices_[i], vertices_[(i + 1) % 4]);
    Vec2Normalize(edge, edge);
    axes[i].x = -edge.y;
    axes[i].y = edge.x;
  }
}

Projection OBB2::getProjection(const VECTOR2& axis) const {
  float min = 0.0f;
  Vec2Dot(min, vertices_[0], axis);
  float max = min;
  for (int k = 1; k < 4; ++k) {
    float d = 0.0f;
    Vec2Dot(d, vertices_[k], axis);
    // Both bounds start at vertex 0, so no value can pass both at once.
    if (d > max) {
      max = d;
    } else if (d < min) {
      min = d;
    }
  }
  return Projection(min, max);
}

bool OBB2::isCollidWithOBB(const OBB2& other) const {
  // Every axis is tested, the parallel repeats of a rectangle included; the first gap decides.
  VECTOR2 axes[8];
  getAxies(axes);
  other.getAxies(axes + 4);
  for (const VECTOR2& axis : axes) {
    const Projection mine = getProjection(axis);
    const Projection theirs = other.getProjection(axis);
    if (!mine.overlap(theirs)) {
      return false;
    }
  }
  return true;
}

}  // namespace game
