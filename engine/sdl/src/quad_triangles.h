// Which two triangles a quad is split into for SDL_RenderGeometry.
//
// SDL's software renderer looks at each pair of triangles it is given, and when the pair is an
// axis-aligned rectangle of one colour whose shared edge runs from its top-left corner to its
// bottom-right one on screen, it blits the rectangle with its fast copy; every other pair goes
// through its generic per-pixel triangle filler, many times slower. It does so for a quad turned
// by a quarter too, and its blit then draws the image mirrored across the diagonal. So an
// upright quad (or one mirrored, flipped or turned half way) is split along that diagonal when a
// blit may draw it, and a quad turned by a quarter never is. Other renderers draw either split
// alike.
#pragma once

#include <SDL2/SDL.h>

#include <array>

namespace ro::sdl {

using QuadTriangles = std::array<int, 6>;

// Split along the diagonal from corner 0 to corner 2.
inline constexpr QuadTriangles kFixedTriangles = {0, 1, 2, 0, 2, 3};
// Split along the diagonal from corner 1 to corner 3.
inline constexpr QuadTriangles kOtherTriangles = {0, 1, 3, 1, 2, 3};

enum class QuadShape {
  Upright,        // axis-aligned with the image's width along x: upright, mirrored or half turned
  QuarterTurned,  // axis-aligned with the image's width along y
  Slanted,
};

// `corners` are the quad's four vertices in screen order (y down), corner 1 along the image's
// width from corner 0 and corner 3 along its height.
inline QuadShape shapeOf(const SDL_Vertex* corners) {
  const SDL_FPoint p0 = corners[0].position, p1 = corners[1].position, p2 = corners[2].position,
                   p3 = corners[3].position;
  // Exact comparisons, as SDL makes them: a quad a rounding away from upright is not a rectangle.
  if (p0.y == p1.y && p1.x == p2.x && p2.y == p3.y && p3.x == p0.x) return QuadShape::Upright;
  if (p0.x == p1.x && p1.y == p2.y && p2.x == p3.x && p3.y == p0.y) {
    return QuadShape::QuarterTurned;
  }
  return QuadShape::Slanted;
}

// The split that has SDL blit an upright quad when `blit`, and the triangle filler draw it
// otherwise; a quarter-turned quad always goes to the filler.
inline QuadTriangles trianglesFor(const SDL_Vertex* corners, QuadShape shape, bool blit) {
  if (shape == QuadShape::Slanted) return kFixedTriangles;
  // In a rectangle exactly one diagonal falls from top-left to bottom-right.
  const SDL_FPoint p0 = corners[0].position, p2 = corners[2].position;
  const bool fixedFalls = (p2.x - p0.x > 0) == (p2.y - p0.y > 0);
  const bool falling = shape == QuadShape::Upright && blit;
  return fixedFalls == falling ? kFixedTriangles : kOtherTriangles;
}

}  // namespace ro::sdl
