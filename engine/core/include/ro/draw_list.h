// What a frame draws: textured quads in canvas points, in draw order. Backends consume it.
#pragma once

#include <cstdint>
#include <vector>

#include "ro/geometry.h"
#include "ro/image.h"
#include "ro/services.h"

namespace ro {

struct DrawQuad {
  enum class Source : std::uint8_t { Image, Text, Solid };
  Source source = Source::Solid;
  const Image* image = nullptr;     // Source::Image
  const TextStyle* text = nullptr;  // Source::Text (white text, black outline)
  // Corners of the content rectangle after the world transform, counter-clockwise from the
  // local origin: (0,0), (w,0), (w,h), (0,h).
  Vec2 corners[4];
  Color3 color;             // tint (multiplies the image) or the solid colour
  std::uint8_t alpha = 255;  // opacity after transitions
  bool flipY = false;        // mirror the image vertically inside the quad
};

struct DrawList {
  std::vector<DrawQuad> quads;
  Color3 clearColor{0, 0, 0};
  void clear() { quads.clear(); }
};

}  // namespace ro
