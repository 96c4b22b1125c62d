// The atlas must never give two images texels that overlap, frames included (a sprite would
// show a piece of another at its edge), nor place anything past its page.
#include "ro/web/texture_atlas.h"

#include <gtest/gtest.h>

#include <vector>

namespace ro::web {
namespace {

struct Placed {
  std::size_t page;
  int x0, y0, x1, y1;  // the frame's texels, x1 and y1 past the last
};

// Places every size, checking each spot against the page and against all placed before it.
std::vector<Placed> placeAll(TextureAtlas& atlas, const std::vector<std::pair<int, int>>& sizes) {
  std::vector<Placed> placed;
  for (const auto& [w, h] : sizes) {
    const auto spot = atlas.place(w, h);
    if (!spot) {
      ADD_FAILURE() << w << " × " << h << " was refused";
      continue;
    }
    const Placed p{spot->page, spot->x - 1, spot->y - 1, spot->x + w + 1, spot->y + h + 1};
    EXPECT_GE(p.x0, 0);
    EXPECT_GE(p.y0, 0);
    EXPECT_LE(p.x1, atlas.pageSize());
    EXPECT_LE(p.y1, atlas.pageSize());
    for (const Placed& q : placed) {
      const bool apart =
          p.page != q.page || p.x1 <= q.x0 || q.x1 <= p.x0 || p.y1 <= q.y0 || q.y1 <= p.y0;
      EXPECT_TRUE(apart) << w << " × " << h << " at " << spot->x << ", " << spot->y;
    }
    placed.push_back(p);
  }
  return placed;
}

TEST(TextureAtlas, FramedImagesNeverOverlap) {
  // The game's own mix: pipes, the panels, buttons, fruit, flakes, one-texel pixels.
  const std::vector<std::pair<int, int>> game = {
      {52, 400}, {60, 36},  {420, 300}, {420, 300}, {20, 21}, {20, 21},  {48, 48},
      {1, 1},    {7, 7},    {64, 64},   {32, 32},   {32, 32}, {120, 48}, {96, 48},
      {40, 40},  {20, 480}, {300, 120}, {80, 80},   {24, 16}, {48, 36}};
  TextureAtlas atlas(2048);
  placeAll(atlas, game);
  EXPECT_EQ(atlas.pageCount(), 1u) << "the game's smaller images share one page";
}

TEST(TextureAtlas, AFullPageOpensTheNext) {
  // 64 images of a quarter page, framed, cannot all go on one page: the rest go on more pages,
  // and still nothing overlaps.
  TextureAtlas atlas(256);
  const auto placed = placeAll(atlas, std::vector<std::pair<int, int>>(64, {62, 62}));
  EXPECT_GT(atlas.pageCount(), 1u);
  EXPECT_EQ(placed.size(), 64u);
}

TEST(TextureAtlas, LargeAndEmptyImagesKeepTexturesOfTheirOwn) {
  const struct {
    int w, h;
    bool placed;
  } cases[] = {
      {512, 512, true},                                       // a quarter of the page on each side
      {513, 10, false}, {10, 513, false}, {800, 480, false},  // the full-canvas pictures
      {0, 10, false},   {10, 0, false},
  };
  for (const auto& c : cases) {
    TextureAtlas atlas(2048);
    EXPECT_EQ(atlas.place(c.w, c.h).has_value(), c.placed) << c.w << " × " << c.h;
    EXPECT_EQ(atlas.pageCount(), c.placed ? 1u : 0u) << c.w << " × " << c.h;
  }
}

}  // namespace
}  // namespace ro::web
