#include "ro/web/web_renderer.h"

#include <algorithm>
#include <cmath>

#include "js_calls.h"

namespace ro::web {

namespace {

constexpr int kWhite = 0;           // the page's 1 × 1 white texture: solid quads, missing images
constexpr int kUnusedFrames = 120;  // a label text not drawn for two seconds gives its texture up
// A page of this size holds all of the game's smaller images (a device whose limit is lower gets
// pages of its limit).
constexpr int kAtlasPage = 2048;

// The corners run counter-clockwise from the content's origin; images have their top row at
// v = 0, and the content's top is at local y = h.
constexpr float kU[4] = {0, 1, 1, 0};
constexpr float kV[4] = {1, 1, 0, 0};
constexpr int kTriangles[6] = {0, 1, 2, 0, 2, 3};

}  // namespace

WebRenderer::WebRenderer(TextMeasurer& text) : text_(text) {}

WebRenderer::Slot WebRenderer::slotOf(const DrawQuad& quad) {
  switch (quad.source) {
    case DrawQuad::Source::Image: {
      if (!quad.image || !quad.image->valid) return {};
      auto [it, added] = images_.try_emplace(quad.image, Slot{});
      if (added) it->second = imageSlot(*quad.image);
      return it->second;
    }
    case DrawQuad::Source::Text:
      return {.texture = quad.text ? textTexture(*quad.text) : kWhite};
    case DrawQuad::Source::Solid:
      return {};
  }
  return {};
}

WebRenderer::Slot WebRenderer::imageSlot(const Image& image) {
  if (!atlas_) atlas_.emplace(std::min(kAtlasPage, ro_web_max_texture_size()));
  const int w = static_cast<int>(image.size.w), h = static_cast<int>(image.size.h);
  const auto spot = atlas_->place(w, h);
  if (!spot) return {.texture = ro_web_image_texture(image.path.c_str())};
  if (spot->page == atlasPages_.size())
    atlasPages_.push_back(ro_web_atlas_page(atlas_->pageSize()));
  if (!ro_web_atlas_put(atlasPages_[spot->page], image.path.c_str(), spot->x, spot->y)) return {};
  const float size = static_cast<float>(atlas_->pageSize());
  return {.texture = atlasPages_[spot->page],
          .u0 = static_cast<float>(spot->x) / size,
          .v0 = static_cast<float>(spot->y) / size,
          .u1 = static_cast<float>(spot->x + w) / size,
          .v1 = static_cast<float>(spot->y + h) / size};
}

int WebRenderer::textTexture(const TextStyle& style) {
  key_.assign(style.fontPath).append("|");
  key_.append(std::to_string(style.fontSize)).append("|");
  key_.append(std::to_string(style.outlineWidth)).append("|").append(style.text);
  auto it = texts_.find(key_);
  if (it == texts_.end()) {
    // Drawn at the size the label measures, outline included, so it fills its quad as the
    // window's texture does.
    const Size size = text_.measure(style);
    const int texture = ro_web_text_texture(
        style.text.c_str(), style.fontPath.c_str(), style.fontSize, style.outlineWidth,
        static_cast<int>(std::lround(size.w)), static_cast<int>(std::lround(size.h)));
    it = texts_.emplace(key_, TextEntry{texture, frame_}).first;
  }
  it->second.lastFrame = frame_;
  return it->second.texture;
}

void WebRenderer::dropUnusedTexts() {
  for (auto it = texts_.begin(); it != texts_.end();) {
    if (frame_ - it->second.lastFrame > kUnusedFrames) {
      ro_web_release_texture(it->second.texture);
      it = texts_.erase(it);
    } else {
      ++it;
    }
  }
}

void WebRenderer::present(const DrawList& frame) {
  ++frame_;
  vertices_.clear();
  runs_.clear();
  pictures_.clear();
  std::size_t nextPicture = 0;
  int picture = -1;
  int runTexture = -1;
  for (std::size_t i = 0; i < frame.quads.size(); ++i) {
    const DrawQuad& q = frame.quads[i];
    bool newRun = false;
    while (nextPicture < frame.pictures.size() && frame.pictures[nextPicture].firstQuad <= i) {
      pictures_.push_back(frame.pictures[nextPicture].opacity);
      picture = static_cast<int>(nextPicture++);
      newRun = true;
    }
    const Slot slot = slotOf(q);
    if (newRun || slot.texture != runTexture || runs_.empty()) {
      runs_.insert(runs_.end(), {slot.texture, static_cast<int>(vertices_.size() / 8), 0, picture});
      runTexture = slot.texture;
    }
    const float r = q.color.r / 255.0f, g = q.color.g / 255.0f, b = q.color.b / 255.0f;
    const float a = q.alpha / 255.0f;
    const float top = q.flipY ? slot.v1 : slot.v0, bottom = q.flipY ? slot.v0 : slot.v1;
    for (const int c : kTriangles) {
      const float u = kU[c] ? slot.u1 : slot.u0, v = kV[c] ? bottom : top;
      vertices_.insert(vertices_.end(), {q.corners[c].x, q.corners[c].y, u, v, r, g, b, a});
    }
    runs_[runs_.size() - 2] += 6;
  }
  // A picture that starts after the last quad still covers the frame.
  while (nextPicture < frame.pictures.size()) {
    pictures_.push_back(frame.pictures[nextPicture].opacity);
    runs_.insert(runs_.end(), {kWhite, static_cast<int>(vertices_.size() / 8), 0,
                               static_cast<int>(nextPicture++)});
  }
  ro_web_draw(vertices_.data(), static_cast<int>(vertices_.size() / 8), runs_.data(),
              static_cast<int>(runs_.size() / 4), pictures_.data(),
              static_cast<int>(pictures_.size()), frame.clearColor.r, frame.clearColor.g,
              frame.clearColor.b);
  if (frame_ % 60 == 0) dropUnusedTexts();
}

}  // namespace ro::web
