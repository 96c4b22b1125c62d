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

// Window pixel `n` in the renderer's canvas points: SDL multiplies by the scale and cuts the
// fraction off, toward zero, and a third of a point times three may come out a hair short of n.
// A quarter of a pixel further from zero keeps it at n, divided or multiplied by the inverse.
float awayFromZero(float n) { return n + (n < 0 ? -0.25f : 0.25f); }
float onPixel(float n, float scale) { return awayFromZero(n) / scale; }

// Exactly, as SDL's software renderer tells a rectangle it may blit.
bool isUpright(const DrawQuad& q) {
  const Vec2* c = q.corners;
  return c[0].y == c[1].y && c[1].x == c[2].x && c[2].y == c[3].y && c[3].x == c[0].x;
}

// The texture's image `scale` times as large is a whole number of pixels wide and high.
bool wholePixels(const TextureCache::Texture& texture, SDL_FPoint scale) {
  const float w = static_cast<float>(texture.w) * scale.x;
  const float h = static_cast<float>(texture.h) * scale.y;
  return std::fabs(w - std::round(w)) < 0.01f && std::fabs(h - std::round(h)) < 0.01f;
}

// The quad is as large, in canvas points, as the image the texture holds (a copy at a window's
// scale holds it in more pixels).
bool atOwnSize(const DrawQuad& q, const TextureCache::Texture& texture) {
  const float w = std::hypot(q.corners[1].x - q.corners[0].x, q.corners[1].y - q.corners[0].y);
  const float h = std::hypot(q.corners[3].x - q.corners[0].x, q.corners[3].y - q.corners[0].y);
  return std::fabs(w - static_cast<float>(texture.w) / texture.scale.x) < 0.01f &&
         std::fabs(h - static_cast<float>(texture.h) / texture.scale.y) < 0.01f;
}

}  // namespace

DrawListRenderer::DrawListRenderer(SDL_Renderer* renderer, std::filesystem::path assetRoot,
                                   std::shared_ptr<FontCache> fonts, Size canvas,
                                   Uint32 targetFormat)
    : renderer_(renderer),
      fonts_(fonts ? std::move(fonts) : std::make_shared<FontCache>(assetRoot)),
      textures_(renderer, assetRoot, targetFormat),
      texts_(renderer, fonts_),
      turned_(renderer, textures_),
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
  textures_.endFrame();
  turned_.endFrame();
}

void DrawListRenderer::drawQuads(const DrawList& list) {
  stats_ = {};
  SDL_RenderGetScale(renderer_, &pixelScale_.x, &pixelScale_.y);
  pointsPerPixel_ = {1 / pixelScale_.x, 1 / pixelScale_.y};
  images_.fill({});
  lastImage_ = nullptr;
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
    if (quad.alpha == 0 || offCanvas(quad, canvas_)) {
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
    if (const auto copy = turnedCopyOf(quad)) {  // never of a collapsed quad
      ++stats_.quads;
      ++stats_.turnedCopies;
      flush();
      drawCopy(*copy, quad, alpha);
      continue;
    }
    if (degenerate(quad)) {
      ++stats_.skipped;
      continue;
    }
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
  images_.fill({});  // the list's images may not outlive this call
  lastImage_ = nullptr;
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

DrawListRenderer::ImageTextures& DrawListRenderer::texturesOf(const Image& image) {
  if (lastImage_ && lastImage_->image == &image) return *lastImage_;
  ImageTextures& slot =
      images_[(reinterpret_cast<std::uintptr_t>(&image) / alignof(Image)) % kImageSlots];
  if (slot.image != &image) slot = {&image, textures_.lookup(image.path)};
  lastImage_ = &slot;
  return slot;
}

TextureCache::Texture DrawListRenderer::textureOf(const DrawQuad& quad) {
  switch (quad.source) {
    case DrawQuad::Source::Image: {
      if (!quad.image) return {};
      ImageTextures& textures = texturesOf(*quad.image);
      // Where the window is larger than the canvas, an image drawn upright at its own size is
      // copied 1:1 from its copy at the window's scale instead of being stretched in every
      // frame. Only there: stretched again or turned, the copy would show other texels than the
      // image stretched once.
      // And only where the copy comes out a whole number of pixels: SDL's triangle filler
      // drawing a copy a fraction smaller than its quad reads a row past its end.
      const bool scaled = pixelScale_.x != 1 || pixelScale_.y != 1;
      if (!software_ || !fastPaths_ || !scaledCopies_ || !scaled || !textures.own.texture ||
          !isUpright(quad) || !atOwnSize(quad, textures.own) ||
          !wholePixels(textures.own, pixelScale_)) {
        return textures.own;
      }
      if (!textures.atScale)
        textures.atScale = textures_.lookupScaled(quad.image->path, pixelScale_);
      return *textures.atScale;
    }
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
      p = {onPixel(std::ceil(p.x * pixelScale_.x - 0.5f), pixelScale_.x),
           onPixel(std::ceil(p.y * pixelScale_.y - 0.5f), pixelScale_.y)};
    }
  }
  for (int i : trianglesFor(corners, shape, blit)) indices_.push_back(base + i);
}

std::optional<RotatedSprites::Copy> DrawListRenderer::turnedCopyOf(const DrawQuad& quad) {
  if (!software_ || !fastPaths_ || !turnedCopies_ || quad.source != DrawQuad::Source::Image ||
      !quad.image) {
    return std::nullopt;
  }
  const Vec2* c = quad.corners;
  // An upright image at its own size is blitted as it is; one scaled (a flake not turned yet)
  // comes off its sprite's strip too, rather than through the triangle filler.
  const ImageTextures& textures = texturesOf(*quad.image);
  if (isUpright(quad) && atOwnSize(quad, textures.own)) return std::nullopt;
  SDL_FPoint px[4];
  for (int i = 0; i < 4; ++i) {
    px[i] = {c[i].x * pixelScale_.x, (canvas_.h - c[i].y) * pixelScale_.y};
  }
  return turned_.copyFor(textures.own, px, quad.flipY);
}

// One call a copy: SDL's software renderer blits each rectangle of a geometry batch on its own
// too, and copies from a strip faster than from the vertices of a scaled canvas.
void DrawListRenderer::drawCopy(const RotatedSprites::Copy& copy, const DrawQuad& quad,
                                Uint8 alpha) {
  if (copy.at.w == 0) return;  // turned, the image covers no pixel
  // SDL scales the size on its own, cutting it down to whole pixels too.
  const SDL_FRect at{awayFromZero(static_cast<float>(copy.at.x)) * pointsPerPixel_.x,
                     awayFromZero(static_cast<float>(copy.at.y)) * pointsPerPixel_.y,
                     awayFromZero(static_cast<float>(copy.at.w)) * pointsPerPixel_.x,
                     awayFromZero(static_cast<float>(copy.at.h)) * pointsPerPixel_.y};
  // The strip's modulation, set only where it changes: a shower's flakes are all untinted.
  SDL_Color& was = *copy.modulation;
  if (was.r != quad.color.r || was.g != quad.color.g || was.b != quad.color.b) {
    SDL_SetTextureColorMod(copy.strip, quad.color.r, quad.color.g, quad.color.b);
    was.r = quad.color.r, was.g = quad.color.g, was.b = quad.color.b;
  }
  if (was.a != alpha) SDL_SetTextureAlphaMod(copy.strip, was.a = alpha);
  SDL_RenderCopyF(renderer_, copy.strip, &copy.from, &at);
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
