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
  Color3 color;              // tint (multiplies the image) or the solid colour
  std::uint8_t alpha = 255;  // opacity after transitions
  bool flipY = false;        // mirror the image vertically inside the quad
};

// From `firstQuad` on (up to the next picture), the quads draw on a picture of their own,
// cleared to the list's colour, which is then laid over the frame at `opacity`. This is how a
// cross-fade blends the whole outgoing picture into the whole incoming one, out·(1−t) + in·t,
// whatever either scene covers.
struct DrawPicture {
  std::size_t firstQuad = 0;
  float opacity = 1;
};

struct DrawList {
  std::vector<DrawQuad> quads;
  std::vector<DrawPicture> pictures;  // in quad order; none: every quad draws onto the frame
  Color3 clearColor{0, 0, 0};
  void clear() {
    quads.clear();
    pictures.clear();
  }
};

}  // namespace ro
