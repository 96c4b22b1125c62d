// Compares two pictures of the same size pixel by pixel, forgiving what rounding does to where an
// image lands: an edge one pixel to either side, or a row or column of texels that one path
// draws twice and the other once. A pixel counts as different only when neither picture's colour
// there lies within the range of colours the other has in its 3 × 3 neighbourhood: on a flat
// area that range is one colour, across an edge it spans both sides.
#pragma once

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace ro::test {

struct PictureDiff {
  struct At {
    int x, y;  // pixels from the top-left corner
  };
  std::vector<At> differing;  // beyond an edge shift
  int shiftedEdges = 0;       // pixels that moved by one
  int worst = 0;              // the largest difference of a channel among `differing`

  bool same() const { return differing.empty(); }
  // Differing pixels with at most one differing neighbour: a texel the triangle filler drops
  // where it stretches a large image by a rounding, under a translucent one. A patch is more.
  std::size_t scattered() const {
    std::size_t alone = 0;
    for (const At& a : differing) {
      int neighbours = 0;
      for (const At& b : differing) {
        if ((b.x != a.x || b.y != a.y) && std::abs(b.x - a.x) <= 1 && std::abs(b.y - a.y) <= 1) {
          ++neighbours;
        }
      }
      if (neighbours <= 1) ++alone;
    }
    return alone;
  }
  // Where they differ, as "N pixels differ, within x0..x1 × y0..y1, first at (x, y) …", with
  // `name` saying what lies at a point (such as the image drawn there).
  std::string describe(const std::function<std::string(At)>& name = nullptr) const {
    if (differing.empty()) return "the same picture";
    int x0 = differing[0].x, x1 = x0, y0 = differing[0].y, y1 = y0;
    for (const At& a : differing) {
      x0 = std::min(x0, a.x), x1 = std::max(x1, a.x);
      y0 = std::min(y0, a.y), y1 = std::max(y1, a.y);
    }
    std::ostringstream text;
    text << differing.size() << " pixels differ, within x " << x0 << ".." << x1 << ", y " << y0
         << ".." << y1 << " (y down), by up to " << worst << " levels; first at";
    for (std::size_t i = 0; i < std::min<std::size_t>(differing.size(), 5); ++i) {
      const At a = differing[i];
      text << " (" << a.x << ", " << a.y << ")";
      if (name) text << " (" << name(a) << ")";
    }
    return text.str();
  }
};

namespace picture_diff_detail {
inline SDL_Color colourAt(const SDL_Surface& s, int x, int y) {
  Uint32 value = 0;
  SDL_memcpy(&value, static_cast<const Uint8*>(s.pixels) + y * s.pitch + x * 4, 4);
  SDL_Color c;
  SDL_GetRGB(value, s.format, &c.r, &c.g, &c.b);
  return c;
}
inline bool near(SDL_Color a, SDL_Color b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}
// Whether each channel of `c` lies between the least and the most of that channel in `s` around
// (x, y).
inline bool withinNeighbours(const SDL_Surface& s, int x, int y, SDL_Color c, int tolerance) {
  int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const int nx = x + dx, ny = y + dy;
      if (nx < 0 || ny < 0 || nx >= s.w || ny >= s.h) continue;
      const SDL_Color n = colourAt(s, nx, ny);
      const int v[3] = {n.r, n.g, n.b};
      for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], v[k]), hi[k] = std::max(hi[k], v[k]);
    }
  }
  const int v[3] = {c.r, c.g, c.b};
  for (int k = 0; k < 3; ++k) {
    if (v[k] < lo[k] - tolerance || v[k] > hi[k] + tolerance) return false;
  }
  return true;
}
}  // namespace picture_diff_detail

// Both 32-bit surfaces of one size; `tolerance` per colour channel.
inline PictureDiff comparePictures(const SDL_Surface& got, const SDL_Surface& want,
                                   int tolerance = 3) {
  using namespace picture_diff_detail;
  PictureDiff diff;
  for (int y = 0; y < want.h; ++y) {
    for (int x = 0; x < want.w; ++x) {
      const SDL_Color g = colourAt(got, x, y), w = colourAt(want, x, y);
      if (near(g, w, tolerance)) continue;
      if (withinNeighbours(want, x, y, g, tolerance) || withinNeighbours(got, x, y, w, tolerance)) {
        ++diff.shiftedEdges;
      } else {
        diff.differing.push_back({x, y});
        diff.worst =
            std::max({diff.worst, std::abs(g.r - w.r), std::abs(g.g - w.g), std::abs(g.b - w.b)});
      }
    }
  }
  return diff;
}

}  // namespace ro::test
