#include "ro/sdl/rotated_sprites.h"

#include <algorithm>
#include <cmath>

#include "quad_triangles.h"

namespace ro::sdl {
namespace {

constexpr double kPi = 3.14159265358979323846;

// To the nearest whole number, halves away from zero, as std::lround does, without its call:
// a shower rounds thousands a frame.
int rounded(float v) { return static_cast<int>(v + (v >= 0 ? 0.5f : -0.5f)); }

// The step of a turn nearest the direction (x, y), y down: an arctangent to a fifth of a degree
// is plenty for steps of 5.6°, and a shower asks for 700 a frame.
int nearestTurn(float x, float y, int turns) {
  const float ax = std::fabs(x), ay = std::fabs(y);
  const float most = std::max(ax, ay);
  if (most == 0) return 0;
  const float a = std::min(ax, ay) / most;
  constexpr float kQuarter = static_cast<float>(kPi / 4);
  float angle = a * (kQuarter + 0.273f * (1 - a));  // within 0.0038 rad of atan(a)
  if (ay > ax) angle = static_cast<float>(kPi / 2) - angle;
  if (x < 0) angle = static_cast<float>(kPi) - angle;
  if (y < 0) angle = -angle;
  const int turn = rounded(angle * static_cast<float>(turns / (2 * kPi)));
  return (turn % turns + turns) % turns;
}

float length(SDL_FPoint a, SDL_FPoint b) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  return std::sqrt(dx * dx + dy * dy);
}

// The box of the pixels with any alpha in `r` of `sheet` (32 bits, alpha in its mask).
SDL_Rect coveredIn(const SDL_Surface& sheet, const SDL_Rect& r) {
  int x0 = r.x + r.w, y0 = r.y + r.h, x1 = -1, y1 = -1;
  for (int y = r.y; y < r.y + r.h; ++y) {
    const auto* row =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(sheet.pixels) + y * sheet.pitch);
    for (int x = r.x; x < r.x + r.w; ++x) {
      if ((row[x] & sheet.format->Amask) == 0) continue;
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  }
  return x1 < 0 ? SDL_Rect{r.x, r.y, 0, 0} : SDL_Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

}  // namespace

RotatedSprites::RotatedSprites(SDL_Renderer* renderer, const TextureCache& images)
    : renderer_(renderer), images_(images) {}

std::optional<RotatedSprites::Copy> RotatedSprites::copyFor(const TextureCache::Texture& image,
                                                            const SDL_FPoint (&px)[4], bool flipY) {
  if (!image.texture || image.w > kLargestImage || image.h > kLargestImage) return std::nullopt;
  const float w = length(px[0], px[1]), h = length(px[0], px[3]);
  if (w < 1 || h < 1 || w > kLargestSprite || h > kLargestSprite) return std::nullopt;
  const SDL_FPoint along{px[1].x - px[0].x, px[1].y - px[0].y};
  const SDL_FPoint up{px[3].x - px[0].x, px[3].y - px[0].y};
  // A turned rectangle, not a slanted one (a parent scaled unevenly under a turn).
  if (std::fabs(along.x * up.x + along.y * up.y) > 1e-3f * w * h ||
      std::fabs(px[2].x - px[1].x - up.x) > 0.01f || std::fabs(px[2].y - px[1].y - up.y) > 0.01f) {
    return std::nullopt;
  }
  const bool mirrored = along.x * up.y - along.y * up.x > 0;  // y down: unmirrored turns negative
  const Key key{image.texture, rounded(w * 4), rounded(h * 4), mirrored, flipY};
  // A handful of sprites are drawn at once (a shower has eight): looked through in a row.
  auto it = std::find_if(sprites_.begin(), sprites_.end(),
                         [&](const auto& entry) { return entry.first == key; });
  if (it == sprites_.end()) {
    if (seen_.try_emplace(key, frame_).second || !makeRoom()) return std::nullopt;
    seen_.erase(key);
    auto sprite = std::make_unique<Sprite>();
    if (!make(image, key, *sprite)) return std::nullopt;
    sprites_.emplace_back(key, std::move(sprite));
    it = sprites_.end() - 1;
  }
  Sprite& sprite = *it->second;
  sprite.lastUsed = frame_;
  const int turn = nearestTurn(along.x, along.y, kTurns);
  const Cell& cell = sprite.cells[static_cast<std::size_t>(turn)];
  const SDL_FPoint centre{(px[0].x + px[2].x) / 2, (px[0].y + px[2].y) / 2};
  return Copy{sprite.strip.get(),
              cell.onStrip,
              {rounded(centre.x) + cell.fromCentre.x, rounded(centre.y) + cell.fromCentre.y,
               cell.onStrip.w, cell.onStrip.h},
              &sprite.modulation};
}

// Each step is drawn as the renderer draws a turned quad, about the centre of a square of its
// own, texels copied as they are (alpha included), so that the copy blended over the frame later
// is the quad blended over it; then cut to the pixels it covers, one under the other on a strip,
// whose rows lie close together in memory for the copies to read.
bool RotatedSprites::make(const TextureCache::Texture& image, const Key& key,
                          Sprite& sprite) const {
  const float w = static_cast<float>(std::get<1>(key)) / 4;
  const float h = static_cast<float>(std::get<2>(key)) / 4;
  const bool mirrored = std::get<3>(key), flipY = std::get<4>(key);
  const int square = static_cast<int>(std::ceil(std::hypot(w, h))) + 2;
  bool made = false;
  images_.withPixels(image.texture, [&](SDL_Surface& pixels) {
    // With alpha, whatever the image's layout (an opaque one has none): the corners a turn
    // uncovers are clear.
    const Uint32 format = images_.alphaFormat();
    SurfacePtr sheet(SDL_CreateRGBSurfaceWithFormat(0, square, square * kTurns, 32, format));
    if (!sheet) return;
    RendererPtr painter(SDL_CreateSoftwareRenderer(sheet.get()));
    if (!painter) return;
    TexturePtr source(SDL_CreateTextureFromSurface(painter.get(), &pixels));
    if (!source) return;
    SDL_SetTextureBlendMode(source.get(), SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawBlendMode(painter.get(), SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(painter.get(), 0, 0, 0, 0);
    SDL_RenderClear(painter.get());
    // The quad at no turn, about its centre: corner 1 along +x, corner 3 up the screen (or down,
    // mirrored); the image's top row at corner 3.
    const float s = mirrored ? -1.0f : 1.0f;
    const SDL_FPoint at[4] = {
        {-w / 2, s * h / 2}, {w / 2, s * h / 2}, {w / 2, -s * h / 2}, {-w / 2, -s * h / 2}};
    static constexpr float kU[4] = {0, 1, 1, 0};
    static constexpr float kV[4] = {1, 1, 0, 0};
    for (int turn = 0; turn < kTurns; ++turn) {
      const double angle = 2 * kPi * turn / kTurns;
      const float c = static_cast<float>(std::cos(angle)), n = static_cast<float>(std::sin(angle));
      const float cx = square / 2.0f, cy = static_cast<float>(turn * square) + square / 2.0f;
      SDL_Vertex v[4];
      for (int i = 0; i < 4; ++i) {
        v[i].position = {cx + at[i].x * c - at[i].y * n, cy + at[i].x * n + at[i].y * c};
        v[i].color = {255, 255, 255, 255};
        v[i].tex_coord = {kU[i], flipY ? 1.0f - kV[i] : kV[i]};
      }
      // Through the triangle filler at every step: SDL would blit a quarter turn mirrored.
      const QuadTriangles split = trianglesFor(v, shapeOf(v), false);
      SDL_RenderGeometry(painter.get(), source.get(), v, 4, split.data(), 6);
    }
    SDL_RenderFlush(painter.get());
    // The covered part of each step, and how large a strip they make.
    std::array<SDL_Rect, kTurns> covered;
    int stripW = 1, stripH = 0;
    for (int turn = 0; turn < kTurns; ++turn) {
      covered[turn] = coveredIn(*sheet, {0, turn * square, square, square});
      stripW = std::max(stripW, covered[turn].w);
      stripH += covered[turn].h;
    }
    SurfacePtr strip(SDL_CreateRGBSurfaceWithFormat(0, stripW, std::max(1, stripH), 32, format));
    if (!strip) return;
    SDL_SetSurfaceBlendMode(sheet.get(), SDL_BLENDMODE_NONE);
    int y = 0;
    for (int turn = 0; turn < kTurns; ++turn) {
      const SDL_Rect& from = covered[turn];
      Cell& cell = sprite.cells[static_cast<std::size_t>(turn)];
      cell.onStrip = {0, y, from.w, from.h};
      cell.fromCentre = {from.x - square / 2, from.y - turn * square - square / 2};
      SDL_Rect to = cell.onStrip;
      if (from.w > 0) SDL_BlitSurface(sheet.get(), &from, strip.get(), &to);
      y += from.h;
    }
    sprite.strip.reset(
        SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STATIC, strip->w, strip->h));
    if (!sprite.strip ||
        SDL_UpdateTexture(sprite.strip.get(), nullptr, strip->pixels, strip->pitch) != 0) {
      sprite.strip.reset();
      return;
    }
    SDL_SetTextureBlendMode(sprite.strip.get(), SDL_BLENDMODE_BLEND);
    made = true;
  });
  return made;
}

void RotatedSprites::endFrame() {
  ++frame_;
  std::erase_if(sprites_, [this](const auto& entry) {
    return frame_ - entry.second->lastUsed > kKeepFrames;
  });
  // Seen in the frame just ended, a size counts in the next; seen before it, no more.
  std::erase_if(seen_, [this](const auto& entry) { return frame_ - entry.second > 1; });
}

// The strips drawn from in this frame stay until it is drawn: only an older one goes.
bool RotatedSprites::makeRoom() {
  if (sprites_.size() < kMostSprites) return true;
  const auto oldest = std::min_element(
      sprites_.begin(), sprites_.end(),
      [](const auto& a, const auto& b) { return a.second->lastUsed < b.second->lastUsed; });
  if (oldest->second->lastUsed == frame_) return false;
  sprites_.erase(oldest);
  return true;
}

}  // namespace ro::sdl
