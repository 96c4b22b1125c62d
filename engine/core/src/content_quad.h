// The quad of a node's content rectangle under its world transform, shared by the node kinds
// that draw.
#pragma once

#include "ro/draw_list.h"
#include "ro/node.h"

namespace ro {

inline DrawQuad contentQuad(const Node& node, const Affine& world, float alphaScale) {
  const Size s = node.contentSize();
  DrawQuad q;
  q.corners[0] = world.apply({0, 0});
  q.corners[1] = world.apply({s.w, 0});
  q.corners[2] = world.apply({s.w, s.h});
  q.corners[3] = world.apply({0, s.h});
  q.color = node.color();
  q.alpha = static_cast<std::uint8_t>(static_cast<float>(node.opacity()) * alphaScale + 0.5f);
  q.flipY = node.flipY();
  return q;
}

}  // namespace ro
