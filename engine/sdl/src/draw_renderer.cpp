#include "ro/sdl/draw_renderer.h"

#include <algorithm>
#include <cmath>

#include "quad_triangles.h"
#include "software_renderer.h"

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

bool atOwnSize(const DrawQuad& q, const TextureCache::Texture& texture) {
  const float w = std::hypot(q.corners[1].x - q.corners[0].x, q.corners[1].y - q.corners[0].y);
  const float h = std::hypot(q.corners[3].x - q.corners[0].x, q.corners[3].y - q.corners[0].y);
  return std::fabs(w - static_cast<float>(texture.w)) < 0.01f &&
         std::fabs(h - static_cast<float>(texture.h)) < 0.01f;
}

}  // namespace

DrawListRenderer::DrawListRenderer(SDL_Renderer* renderer, std::filesystem::path assetRoot,
                                   std::shared_ptr<FontCache> fonts, Size canvas,
                                   Uint32 targetFormat)
    : renderer_(renderer),
      fonts_(fonts ? std::move(fonts) : std::make_shared<FontCache>(assetRoot)),
      textures_(renderer, assetRoot, targetFormat),
      texts_(renderer, fonts_),
      canvas_(canvas),
      software_(isSoftwareRenderer(renderer)) {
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
  SDL_RenderGetScale(renderer_, &pixelScale_.x, &pixelScale_.y);
  lastImage_ = nullptr;
  lastImageTexture_ = {};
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
    const TextureCache::Texture texture = textureOf(quad);
    if (!texture.texture) {
      ++stats_.skipped;
      continue;
    }
    const Uint8 alpha = fallbackAlpha_ >= 1.0f
                            ? quad.alpha
                            : static_cast<Uint8>(std::lround(quad.alpha * fallbackAlpha_));
    // Blending an opaque pixel at full opacity gives that pixel: a plain copy is the same picture.
    const SDL_BlendMode blend =
        fastPaths_ && texture.opaque && alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    if (texture.texture != batchTexture_ || blend != batchBlend_ || !batching_) flush();
    batchTexture_ = texture.texture;
    batchBlend_ = blend;
    append(quad, alpha, texture);
    ++stats_.quads;
    if (blend == SDL_BLENDMODE_NONE) ++stats_.unblended;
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

TextureCache::Texture DrawListRenderer::textureOf(const DrawQuad& quad) {
  switch (quad.source) {
    case DrawQuad::Source::Image:
      if (!quad.image) return {};
      if (quad.image != lastImage_) {
        lastImage_ = quad.image;
        lastImageTexture_ = textures_.lookup(quad.image->path);
      }
      return lastImageTexture_;
    case DrawQuad::Source::Text: {
      TextureCache::Texture text{quad.text ? texts_.get(*quad.text) : nullptr, false};
      if (text.texture) SDL_QueryTexture(text.texture, nullptr, nullptr, &text.w, &text.h);
      return text;
    }
    case DrawQuad::Source::Solid:
      return {textures_.white(), true, 1, 1};
  }
  return {};
}

void DrawListRenderer::append(const DrawQuad& quad, Uint8 alpha,
                              const TextureCache::Texture& texture) {
  // Corner i of the content rectangle; the image's top row (v = 0) is at local y = h.
  static constexpr float kU[4] = {0, 1, 1, 0};
  static constexpr float kV[4] = {1, 1, 0, 0};
  const SDL_Color color{quad.color.r, quad.color.g, quad.color.b, alpha};
  const int base = static_cast<int>(vertices_.size());
  for (int i = 0; i < 4; ++i) {
    const Vec2 p = quad.corners[i];
    const float v = quad.flipY ? 1.0f - kV[i] : kV[i];
    vertices_.push_back(SDL_Vertex{{p.x, canvas_.h - p.y}, color, {kU[i], v}});
  }
  SDL_Vertex* corners = &vertices_[static_cast<std::size_t>(base)];
  const QuadShape shape = shapeOf(corners);
  // A scaled blit picks other texels than the triangle filler does (a flake at a third of its
  // size would show other details), so only images at their own size are blitted; an image of
  // one texel looks the same at any size. The size is measured only for a quad that may blit.
  const bool uniform = texture.w == 1 && texture.h == 1;
  const bool blit =
      fastPaths_ && shape == QuadShape::Upright && (uniform || atOwnSize(quad, texture));
  if (blit && software_) {
    // SDL's blit cuts a position down to a whole pixel, where the triangle filler starts at the
    // first pixel whose centre the edge reaches: placed on that pixel, the blit lands where the
    // filler would have drawn.
    for (int i = 0; i < 4; ++i) {
      SDL_FPoint& p = corners[i].position;
      p.x = std::ceil(p.x * pixelScale_.x - 0.5f) / pixelScale_.x;
      p.y = std::ceil(p.y * pixelScale_.y - 0.5f) / pixelScale_.y;
    }
  }
  for (int i : trianglesFor(corners, shape, blit)) indices_.push_back(base + i);
}

void DrawListRenderer::flush() {
  if (indices_.empty()) return;
  SDL_SetTextureBlendMode(batchTexture_, batchBlend_);
  SDL_RenderGeometry(renderer_, batchTexture_, vertices_.data(), static_cast<int>(vertices_.size()),
                     indices_.data(), static_cast<int>(indices_.size()));
  ++stats_.batches;
  vertices_.clear();
  indices_.clear();
}

}  // namespace ro::sdl
