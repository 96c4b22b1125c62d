#include "ro/sdl/draw_renderer.h"

#include <algorithm>
#include <cmath>

namespace ro::sdl {
namespace {

bool degenerate(const DrawQuad& q) {
  // Twice the signed area of the quad (shoelace); zero when it has collapsed to a line or point.
  float area = 0;
  for (int i = 0; i < 4; ++i) {
    const Vec2 a = q.corners[i], b = q.corners[(i + 1) % 4];
    area += a.x * b.y - b.x * a.y;
  }
  return std::fabs(area) < 1e-6f;
}

bool offCanvas(const DrawQuad& q, Size canvas) {
  float minX = q.corners[0].x, maxX = minX, minY = q.corners[0].y, maxY = minY;
  for (int i = 1; i < 4; ++i) {
    minX = std::min(minX, q.corners[i].x);
    maxX = std::max(maxX, q.corners[i].x);
    minY = std::min(minY, q.corners[i].y);
    maxY = std::max(maxY, q.corners[i].y);
  }
  return maxX < 0 || minX > canvas.w || maxY < 0 || minY > canvas.h;
}

}  // namespace

DrawListRenderer::DrawListRenderer(SDL_Renderer* renderer, std::filesystem::path assetRoot,
                                   std::shared_ptr<FontCache> fonts, Size canvas)
    : renderer_(renderer),
      fonts_(fonts ? std::move(fonts) : std::make_shared<FontCache>(assetRoot)),
      textures_(renderer, assetRoot),
      texts_(renderer, fonts_),
      canvas_(canvas) {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void DrawListRenderer::draw(const DrawList& list) {
  // The clear covers the letterbox bars too; they stay black whatever the scene's colour.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const Color3 c = list.clearColor;
  if (c.r != 0 || c.g != 0 || c.b != 0) {
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
    const SDL_FRect all{0, 0, canvas_.w, canvas_.h};
    SDL_RenderFillRectF(renderer_, &all);
  }
  drawQuads(list);
  texts_.endFrame();
}

void DrawListRenderer::drawQuads(const DrawList& list) {
  stats_ = {};
  lastImage_ = nullptr;
  lastImageTexture_ = nullptr;
  batchTexture_ = nullptr;
  vertices_.clear();
  indices_.clear();
  std::size_t nextPicture = 0;
  auto startPicturesAt = [&](std::size_t quadIndex) {
    while (nextPicture < list.pictures.size() &&
           list.pictures[nextPicture].firstQuad <= quadIndex) {
      flush();
      endPicture();
      beginPicture(list.pictures[nextPicture++], list.clearColor);
    }
  };
  for (std::size_t i = 0; i < list.quads.size(); ++i) {
    startPicturesAt(i);
    const DrawQuad& quad = list.quads[i];
    if (quad.alpha == 0 || degenerate(quad) || offCanvas(quad, canvas_)) {
      ++stats_.skipped;
      continue;
    }
    SDL_Texture* texture = textureOf(quad);
    if (!texture) {
      ++stats_.skipped;
      continue;
    }
    if (texture != batchTexture_ || !batching_) flush();
    batchTexture_ = texture;
    append(quad);
    ++stats_.quads;
  }
  startPicturesAt(list.quads.size());  // a scene with nothing on it is still a picture
  flush();
  endPicture();
  lastImage_ = nullptr;  // the list's images may not outlive this call
}

void DrawListRenderer::beginPicture(const DrawPicture& picture, Color3 clearColor) {
  ++stats_.pictures;
  pictureOpacity_ = std::clamp(picture.opacity, 0.0f, 1.0f);
  // The renderer's scale is the window's pixels per canvas point (1 on an offscreen surface).
  float sx = 1, sy = 1;
  SDL_RenderGetScale(renderer_, &sx, &sy);
  const int w = std::max(1, static_cast<int>(std::lround(canvas_.w * sx)));
  const int h = std::max(1, static_cast<int>(std::lround(canvas_.h * sy)));
  if (!picture_ || w != pictureW_ || h != pictureH_) {
    picture_.reset(
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h));
    pictureW_ = w;
    pictureH_ = h;
    if (picture_) {
      SDL_SetTextureBlendMode(picture_.get(), SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(picture_.get(), SDL_ScaleModeNearest);  // laid 1:1, never scaled
    }
  }
  if (!picture_ || SDL_SetRenderTarget(renderer_, picture_.get()) != 0) {
    fallbackAlpha_ = pictureOpacity_;
    return;
  }
  inPicture_ = true;
  SDL_RenderSetScale(renderer_, sx, sy);
  SDL_SetRenderDrawColor(renderer_, clearColor.r, clearColor.g, clearColor.b, 255);
  SDL_RenderClear(renderer_);
}

void DrawListRenderer::endPicture() {
  fallbackAlpha_ = 1;
  if (!inPicture_) return;
  inPicture_ = false;
  SDL_SetRenderTarget(renderer_, nullptr);  // back to the frame, with its logical size and scale
  SDL_SetTextureAlphaMod(picture_.get(), static_cast<Uint8>(std::lround(pictureOpacity_ * 255.0f)));
  const SDL_FRect all{0, 0, canvas_.w, canvas_.h};
  SDL_RenderCopyF(renderer_, picture_.get(), nullptr, &all);
}

SDL_Texture* DrawListRenderer::textureOf(const DrawQuad& quad) {
  switch (quad.source) {
    case DrawQuad::Source::Image:
      if (!quad.image) return nullptr;
      if (quad.image != lastImage_) {
        lastImage_ = quad.image;
        lastImageTexture_ = textures_.get(quad.image->path);
      }
      return lastImageTexture_;
    case DrawQuad::Source::Text:
      return quad.text ? texts_.get(*quad.text) : nullptr;
    case DrawQuad::Source::Solid:
      return textures_.white();
  }
  return nullptr;
}

void DrawListRenderer::append(const DrawQuad& quad) {
  // Corner i of the content rectangle; the image's top row (v = 0) is at local y = h.
  static constexpr float kU[4] = {0, 1, 1, 0};
  static constexpr float kV[4] = {1, 1, 0, 0};
  const auto alpha = fallbackAlpha_ >= 1.0f
                         ? quad.alpha
                         : static_cast<Uint8>(std::lround(quad.alpha * fallbackAlpha_));
  const SDL_Color color{quad.color.r, quad.color.g, quad.color.b, alpha};
  const int base = static_cast<int>(vertices_.size());
  for (int i = 0; i < 4; ++i) {
    const Vec2 p = quad.corners[i];
    const float v = quad.flipY ? 1.0f - kV[i] : kV[i];
    vertices_.push_back(SDL_Vertex{{p.x, canvas_.h - p.y}, color, {kU[i], v}});
  }
  for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
}

void DrawListRenderer::flush() {
  if (indices_.empty()) return;
  SDL_RenderGeometry(renderer_, batchTexture_, vertices_.data(), static_cast<int>(vertices_.size()),
                     indices_.data(), static_cast<int>(indices_.size()));
  ++stats_.batches;
  vertices_.clear();
  indices_.clear();
}

}  // namespace ro::sdl
