/*
 * Places images in square pages by first fit: place() tries the pages in the order they were
 * opened and adds one when none has room. Page packs the framed size and hands back the spot
 * inside the frame.
 */
#include "ro/web/texture_atlas.h"

#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>

namespace ro::web {

namespace {
constexpr int kFrame = 1;  // texels of edge around each image
}

struct TextureAtlas::Page {
  stbrp_context packer;
  std::vector<stbrp_node> nodes;

  explicit Page(int size) : nodes(static_cast<std::size_t>(size)) {
    stbrp_init_target(&packer, size, size, nodes.data(), size);
  }
  // stb's packer leaves the page as it was when the rectangle does not fit.
  std::optional<Spot> fit(std::size_t index, int w, int h) {
    // A 10 × 6 image takes 12 × 8; packed at (0, 0), its first texel is (1, 1).
    stbrp_rect rect{};
    rect.w = w + 2 * kFrame;
    rect.h = h + 2 * kFrame;
    if (!stbrp_pack_rects(&packer, &rect, 1)) return std::nullopt;
    return Spot{index, rect.x + kFrame, rect.y + kFrame};
  }
};

TextureAtlas::TextureAtlas(int pageSize) : pageSize_(pageSize) {}
TextureAtlas::~TextureAtlas() = default;

std::optional<TextureAtlas::Spot> TextureAtlas::place(int w, int h) {
  // With a page of 1024, a side of 256 is still placed and 257 is not.
  if (w <= 0 || h <= 0 || w > pageSize_ / 4 || h > pageSize_ / 4) return std::nullopt;
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    if (auto spot = pages_[i]->fit(i, w, h)) return spot;
  }
  pages_.push_back(std::make_unique<Page>(pageSize_));
  return pages_.back()->fit(pages_.size() - 1, w, h);
}

}  // namespace ro::web
