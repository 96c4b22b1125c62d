// Draws the draw list through WebGL as batched textured quads: one draw call per run of one
// texture, images decoded by the browser (all but the full-canvas ones in shared atlas pages, so
// a run spans many images), labels rendered by Canvas 2D with the game's font and the window's
// outline. A cross-fade's incoming picture is drawn into a texture of its own and
// laid over the frame at the fade's opacity, as the window does.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ro/frame_driver.h"
#include "ro/services.h"
#include "ro/web/texture_atlas.h"

namespace ro::web {

class WebRenderer final : public FrameSink {
 public:
  explicit WebRenderer(TextMeasurer& text);
  void present(const DrawList& frame) override;

  // Texture runs of the last frame: the draw calls it made (a benchmark's figure).
  std::size_t lastRuns() const { return runs_.size() / 4; }

 private:
  // A texture, and the rectangle of it that holds the quad's texels (0–1, top row at v0).
  struct Slot {
    int texture = 0;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  };
  Slot slotOf(const DrawQuad& quad);
  Slot imageSlot(const Image& image);
  int textTexture(const TextStyle& style);
  void dropUnusedTexts();

  TextMeasurer& text_;
  std::vector<float> vertices_;  // x, y, u, v, r, g, b, a per vertex, six vertices a quad
  std::vector<int> runs_;        // texture, first vertex, vertex count, picture (-1: the frame)
  std::vector<float> pictures_;  // opacity of each picture
  std::unordered_map<const Image*, Slot> images_;
  std::optional<TextureAtlas> atlas_;  // made at the first image, when WebGL tells its limit
  std::vector<int> atlasPages_;        // the texture of each page
  struct TextEntry {
    int texture = 0;
    std::int64_t lastFrame = 0;
  };
  std::map<std::string, TextEntry, std::less<>> texts_;
  std::string key_;  // reused, so a steady frame allocates nothing
  std::int64_t frame_ = 0;
};

}  // namespace ro::web
