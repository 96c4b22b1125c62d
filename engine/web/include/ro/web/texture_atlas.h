// Where the browser renderer's smaller images sit in its atlas pages, so that a frame of many
// images is a few draw calls and not one per change of image. Skyline packing (stb_rect_pack)
// in the order the game first draws them; each image is framed by one texel of its own edge, so
// that filtering anywhere inside its rectangle reads what its own texture clamped to the edge
// would. A placed image never moves; a page that is full stays as it is and the next one opens.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace ro::web {

class TextureAtlas {
 public:
  explicit TextureAtlas(int pageSize);
  ~TextureAtlas();
  TextureAtlas(const TextureAtlas&) = delete;
  TextureAtlas& operator=(const TextureAtlas&) = delete;

  // An image's first texel, inside its frame.
  struct Spot {
    std::size_t page = 0;
    int x = 0, y = 0;
  };
  // Nothing for an image too large to share a page with many others (a side over a quarter of
  // the page: the full-canvas pictures, which keep a texture of their own), or an empty one.
  std::optional<Spot> place(int w, int h);

  int pageSize() const { return pageSize_; }
  std::size_t pageCount() const { return pages_.size(); }

 private:
  struct Page;
  int pageSize_;
  std::vector<std::unique_ptr<Page>> pages_;  // each packer points into its own page
};

}  // namespace ro::web
