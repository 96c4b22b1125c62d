/*
 * Turns a frame's quads into a flat list of SDL calls whose costly work is already done, and
 * replays that list on request. The constructor passes each visible quad to add(), which maps it
 * to output pixels, picks the cheapest kind of command that can show it and takes a texture from
 * the caches. Commands hold bare pointers into those caches, so both live and die with the object.
 * A last pass marks the copies that must set texture state, which holds only while draw() replays
 * the whole list in order.
 */
#include "scaled_reference.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace ro::bench {
namespace {

constexpr double kPi = 3.14159265358979323846;
// One step is 360 / 64 = 5.625 degrees, so a copy turned beforehand is at most about 2.8 degrees
// off the quad's real angle.
constexpr int kSteps = 64;
constexpr float kCanvasH = 480;

}  // namespace

// One draw call. Copy and Fill use rect, Geometry uses vertices instead; the blend default serves
// the commands that name none, such as labels and turned images.
struct ScaledReference::Command {
  enum class Kind { Copy, Fill, Geometry } kind;
  SDL_Texture* texture = nullptr;
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  SDL_Color color{};
  SDL_Rect src{};
  bool wholeSource = true;
  SDL_FRect rect{};
  SDL_RendererFlip flip = SDL_FLIP_NONE;
  std::vector<SDL_Vertex> vertices = {};
  bool setState = true;  // the texture's blend mode and modulation differ from its last copy's
};

// The white texture, the window format and the text cache must be ready before the first add(),
// which draws on them. The textures belong to the renderer, so this object has to be destroyed
// before it.
ScaledReference::ScaledReference(SDL_Renderer* renderer, const DrawList& list, float scale,
                                 SDL_Point origin)
    : renderer_(renderer),
      scale_(scale),
      origin_(origin),
      windowFormat_(SDL_RenderGetWindow(renderer)
                        ? SDL_GetWindowPixelFormat(SDL_RenderGetWindow(renderer))
                        : Uint32{SDL_PIXELFORMAT_ARGB8888}),
      texts_(std::make_unique<sdl::TextTextureCache>(
          renderer, std::make_shared<sdl::FontCache>(RO_ASSET_DIR))) {
  // One white texel lets a solid box that is not upright go through the textured triangle path,
  // where the vertex colours give it its colour.
  sdl::SurfacePtr pixel(SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888));
  SDL_FillRect(pixel.get(), nullptr, 0xffffffff);
  white_.reset(SDL_CreateTextureFromSurface(renderer, pixel.get()));
  for (const DrawQuad& q : list.quads) {
    if (q.alpha != 0) add(q);
  }
  // A texture keeps its state from one frame to the next: the first copy of it in the frame
  // sets it where the last one left another.
  struct State {
    SDL_BlendMode blend;
    SDL_Color color;
  };
  // Later copies overwrite earlier ones here, so each texture ends with the state of its last copy
  // in the frame.
  std::map<SDL_Texture*, State> last;
  for (const Command& c : commands_) {
    if (c.kind == Command::Kind::Copy) last[c.texture] = {c.blend, c.color};
  }
  // Each frame starts from the state the last frame left (this one's last), set here once.
  for (const auto& [texture, state] : last) {
    SDL_SetTextureBlendMode(texture, state.blend);
    SDL_SetTextureColorMod(texture, state.color.r, state.color.g, state.color.b);
    SDL_SetTextureAlphaMod(texture, state.color.a);
  }
  // Walks the frame again from that end state. A texture copied once, or always with one look,
  // never sets state; one copied at alpha 255 and then 128 sets it at both copies, as each finds
  // the other's.
  for (Command& c : commands_) {
    if (c.kind != Command::Kind::Copy) continue;
    const State& was = last[c.texture];
    c.setState = was.blend != c.blend || was.color.r != c.color.r || was.color.g != c.color.g ||
                 was.color.b != c.color.b || was.color.a != c.color.a;
    last[c.texture] = {c.blend, c.color};
  }
}

// Defaulted here and not in the header, because destroying the command vector needs the complete
// Command type.
ScaledReference::~ScaledReference() = default;

// One per command, so the clear and the state changes are not counted.
std::size_t ScaledReference::calls() const { return commands_.size(); }

// The image as the window shows it: decoded once, in the renderer's fastest layout, stretched to
// the window's scale with nearest texels.
SDL_Texture* ScaledReference::imageAtScale(const std::string& path, bool& opaque, int& w, int& h) {
  auto it = scaled_.find(path);
  // A failed load is stored too, with a null texture, so the file is not tried again and callers
  // get null each time.
  if (it == scaled_.end()) {
    Scaled s;
    sdl::SurfacePtr decoded(IMG_Load((std::filesystem::path(RO_ASSET_DIR) / path).c_str()));
    if (decoded) {
      sdl::SurfacePtr argb(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
      opaque = true;
      // A single texel with alpha below 255 makes the whole image a blended one; the scan stops
      // after the row that holds it.
      for (int y = 0; y < argb->h && opaque; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<Uint8*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < argb->w; ++x) opaque = opaque && (row[x] >> 24) == 0xff;
      }
      s.opaque = opaque;
      // Rounded to whole pixels: 33 texels at scale 1.5 are 49.5, which becomes 50.
      s.w = static_cast<int>(std::lround(argb->w * scale_));
      s.h = static_cast<int>(std::lround(argb->h * scale_));
      // Opaque: in the window's own layout, so that a copy is a copy of memory.
      const Uint32 layout = opaque ? windowFormat_ : Uint32{SDL_PIXELFORMAT_ARGB8888};
      // SDL_SoftStretch needs both surfaces in the same format, so the conversion comes before the
      // stretch.
      sdl::SurfacePtr own(SDL_ConvertSurfaceFormat(argb.get(), layout, 0));
      sdl::SurfacePtr big(SDL_CreateRGBSurfaceWithFormat(0, s.w, s.h, 32, layout));
      SDL_SoftStretch(own.get(), nullptr, big.get(), nullptr);
      // Streaming: SDL's software renderer run-length encodes a static opaque texture, and a
      // copy of one then decodes every row instead of copying it.
      s.texture.reset(SDL_CreateTexture(renderer_, layout, SDL_TEXTUREACCESS_STREAMING, s.w, s.h));
      SDL_UpdateTexture(s.texture.get(), nullptr, big->pixels, big->pitch);
    }
    it = scaled_.emplace(path, std::move(s)).first;
  }
  opaque = it->second.opaque;
  w = it->second.w;
  h = it->second.h;
  return it->second.texture.get();
}

// The image at w × h output pixels turned by `step` 64ths of a turn, drawn by the triangle
// filler onto a transparent sheet, and cut to the box its pixels cover.
SDL_Texture* ScaledReference::turned(const std::string& path, int w, int h, int step, bool mirrored,
                                     bool flipY, SDL_Rect& box) {
  // Colour and alpha are not in the key, since they are applied as modulation when the copy is
  // drawn; one turned sheet serves every tint.
  const auto key = std::make_tuple(path, w, h, step, mirrored, flipY);
  auto it = turned_.find(key);
  if (it == turned_.end()) {
    // The diagonal plus a margin holds the image at any angle: 30 × 40 gives 50 + 2 = 52.
    const int side = static_cast<int>(std::ceil(std::hypot(w, h))) + 2;
    sdl::SurfacePtr sheet(
        SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ARGB8888));
    sdl::RendererPtr painter(SDL_CreateSoftwareRenderer(sheet.get()));
    sdl::SurfacePtr decoded(IMG_Load((std::filesystem::path(RO_ASSET_DIR) / path).c_str()));
    sdl::TexturePtr source(SDL_CreateTextureFromSurface(painter.get(), decoded.get()));
    // Written unblended, so the sheet keeps the texels' own colour and alpha. Blending onto the
    // empty sheet would darken half-clear edges, and the final copy would then apply alpha a
    // second time.
    SDL_SetTextureBlendMode(source.get(), SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(painter.get(), 0, 0, 0, 0);
    SDL_RenderClear(painter.get());
    const double a = 2 * kPi * step / kSteps;
    const float c = static_cast<float>(std::cos(a)), n = static_cast<float>(std::sin(a));
    const float s = mirrored ? -1.0f : 1.0f, hw = w / 2.0f, hh = h / 2.0f;
    // Corners run as in DrawQuad, with y pointing down: 0 and 1 are the bottom edge, 2 and 3 the
    // top. Mirroring swaps the two edges before the turn.
    const SDL_FPoint at[4] = {{-hw, s * hh}, {hw, s * hh}, {hw, -s * hh}, {-hw, -s * hh}};
    const float u[4] = {0, 1, 1, 0}, v[4] = {1, 1, 0, 0};
    SDL_Vertex vx[4];
    for (int i = 0; i < 4; ++i) {
      vx[i] = {{side / 2.0f + at[i].x * c - at[i].y * n, side / 2.0f + at[i].x * n + at[i].y * c},
               {255, 255, 255, 255},
               {u[i], flipY ? 1 - v[i] : v[i]}};
    }
    // A quarter turn split the other way, or SDL blits it mirrored.
    const bool axis = std::fabs(vx[0].position.x - vx[1].position.x) < 1e-3f;
    // The first order cuts the quad along corners 0 and 2, the second along 1 and 3. The second is
    // used at steps 16 and 48, where the bottom edge stands vertical.
    const int fixed[6] = {0, 1, 2, 0, 2, 3}, other[6] = {0, 1, 3, 1, 2, 3};
    SDL_RenderGeometry(painter.get(), source.get(), vx, 4, axis ? other : fixed, 6);
    // SDL queues render calls; without the flush the scan below could read a sheet not yet drawn.
    SDL_RenderFlush(painter.get());
    // Starts inside out, so a sheet with no visible pixel ends with width 0, no texture is cut and
    // add() skips the quad.
    SDL_Rect used{side, side, 0, 0};
    int x1 = -1, y1 = -1;
    for (int y = 0; y < side; ++y) {
      const auto* row =
          reinterpret_cast<const Uint32*>(static_cast<Uint8*>(sheet->pixels) + y * sheet->pitch);
      for (int x = 0; x < side; ++x) {
        if ((row[x] >> 24) == 0) continue;
        used.x = std::min(used.x, x), used.y = std::min(used.y, y);
        x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
    }
    used.w = std::max(0, x1 - used.x + 1);
    used.h = std::max(0, y1 - used.y + 1);
    sdl::TexturePtr cut;
    if (used.w > 0) {
      sdl::SurfacePtr piece(
          SDL_CreateRGBSurfaceWithFormat(0, used.w, used.h, 32, SDL_PIXELFORMAT_ARGB8888));
      // An ARGB surface blends by default; the blit must carry alpha over unchanged.
      SDL_SetSurfaceBlendMode(sheet.get(), SDL_BLENDMODE_NONE);
      SDL_BlitSurface(sheet.get(), &used, piece.get(), nullptr);
      cut.reset(SDL_CreateTextureFromSurface(renderer_, piece.get()));
      SDL_SetTextureBlendMode(cut.get(), SDL_BLENDMODE_BLEND);
    }
    // With side 52, a box starting at column 10 is stored as -16, ready to be added to the quad's
    // centre.
    used.x -= side / 2;  // from the centre
    used.y -= side / 2;
    it = turned_.emplace(key, std::make_pair(std::move(cut), used)).first;
  }
  box = it->second.second;
  return it->second.first.get();
}

// Tries the cheap forms first: fill, upright copy, turned copy, and triangles for what remains.
// Commands are appended in list order, which keeps overlapping quads stacked as in the frame.
void ScaledReference::add(const DrawQuad& q) {
  SDL_FPoint p[4];
  for (int i = 0; i < 4; ++i) {
    // Canvas y points up and output y down: at scale 2 and origin 0, canvas y 480 lands on 0 and y
    // 0 on 960.
    p[i] = {origin_.x + q.corners[i].x * scale_, origin_.y + (kCanvasH - q.corners[i].y) * scale_};
  }
  const SDL_Color color{q.color.r, q.color.g, q.color.b, q.alpha};
  const bool upright = p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x;
  const float w = std::hypot(p[1].x - p[0].x, p[1].y - p[0].y);
  const float h = std::hypot(p[3].x - p[0].x, p[3].y - p[0].y);
  if (q.source == DrawQuad::Source::Solid && upright) {
    commands_.push_back({.kind = Command::Kind::Fill,
                         .blend = q.alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND,
                         .color = color,
                         .rect = {std::min(p[0].x, p[1].x), std::min(p[0].y, p[3].y), w, h}});
    return;
  }
  if (q.source == DrawQuad::Source::Image && q.image) {
    bool opaque = false;
    int tw = 0, th = 0;
    SDL_Texture* texture = imageAtScale(q.image->path, opaque, tw, th);
    if (!texture) return;
    if (upright) {
      int flip = SDL_FLIP_NONE;
      if (p[1].x < p[0].x) flip |= SDL_FLIP_HORIZONTAL;
      // A quad that is upside down and also has flipY shows its image the right way up, so the two
      // cancel.
      if ((p[3].y > p[0].y) != q.flipY) flip |= SDL_FLIP_VERTICAL;
      // Snaps to the first pixel whose centre is not before the edge: 10.5 gives 10, 10.6 gives
      // 11.
      const float x0 = std::ceil(std::min(p[0].x, p[1].x) - 0.5f);
      const float y0 = std::ceil(std::min(p[0].y, p[3].y) - 0.5f);
      commands_.push_back(
          {.kind = Command::Kind::Copy,
           .texture = texture,
           .blend = opaque && q.alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND,
           .color = color,
           .rect = {x0, y0, w, h},
           .flip = static_cast<SDL_RendererFlip>(flip)});
      return;
    }
    if (q.image->size.w <= 64 && q.image->size.h <= 64) {
      const SDL_FPoint along{p[1].x - p[0].x, p[1].y - p[0].y};
      const SDL_FPoint up{p[3].x - p[0].x, p[3].y - p[0].y};
      // With y down, an unmirrored quad has a negative cross product: along (10, 0) and up (0,
      // -10) give -100.
      const bool mirrored = along.x * up.y - along.y * up.x > 0;
      // The remainder of a negative number is negative in C++, so it is lifted back into 0 to 63:
      // a quarter turn the other way is -16, which becomes 48.
      const int step =
          (static_cast<int>(std::lround(std::atan2(along.y, along.x) / (2 * kPi) * kSteps)) %
               kSteps +
           kSteps) %
          kSteps;
      SDL_Rect box;
      SDL_Texture* copy = turned(q.image->path, static_cast<int>(std::lround(w)),
                                 static_cast<int>(std::lround(h)), step, mirrored, q.flipY, box);
      if (!copy) return;
      const float cx = (p[0].x + p[2].x) / 2, cy = (p[0].y + p[2].y) / 2;
      commands_.push_back({.kind = Command::Kind::Copy,
                           .texture = copy,
                           .color = color,
                           .rect = {std::round(cx) + box.x, std::round(cy) + box.y,
                                    static_cast<float>(box.w), static_cast<float>(box.h)}});
      return;
    }
  }
  SDL_Texture* texture = white_.get();
  if (q.source == DrawQuad::Source::Text) texture = q.text ? texts_->get(*q.text) : nullptr;
  if (q.source == DrawQuad::Source::Image) {
    bool opaque = false;
    int tw = 0, th = 0;
    texture = imageAtScale(q.image->path, opaque, tw, th);
  }
  if (!texture) return;
  if (q.source == DrawQuad::Source::Text && upright) {
    commands_.push_back({.kind = Command::Kind::Copy,
                         .texture = texture,
                         .color = color,
                         .rect = {std::min(p[0].x, p[1].x), std::min(p[0].y, p[3].y), w, h}});
    return;
  }
  Command c{.kind = Command::Kind::Geometry, .texture = texture, .color = color};
  const float u[4] = {0, 1, 1, 0}, v[4] = {1, 1, 0, 0};
  // Six separate vertices for two triangles, so draw() needs no index list.
  for (int i : {0, 1, 2, 0, 2, 3}) {
    c.vertices.push_back({p[i], color, {u[i], q.flipY ? 1 - v[i] : v[i]}});
  }
  commands_.push_back(std::move(c));
}

void ScaledReference::draw() const {
  // The clear covers the whole output, so the letterbox bars are black as well.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  for (const Command& c : commands_) {
    switch (c.kind) {
      case Command::Kind::Copy:
        // State set only where it changes: most copies share the untinted opaque look.
        if (c.setState) {
          SDL_SetTextureBlendMode(c.texture, c.blend);
          SDL_SetTextureColorMod(c.texture, c.color.r, c.color.g, c.color.b);
          SDL_SetTextureAlphaMod(c.texture, c.color.a);
        }
        if (c.flip == SDL_FLIP_NONE) {
          SDL_RenderCopyF(renderer_, c.texture, nullptr, &c.rect);
        } else {
          SDL_RenderCopyExF(renderer_, c.texture, nullptr, &c.rect, 0, nullptr, c.flip);
        }
        break;
      case Command::Kind::Fill:
        SDL_SetRenderDrawBlendMode(renderer_, c.blend);
        SDL_SetRenderDrawColor(renderer_, c.color.r, c.color.g, c.color.b, c.color.a);
        SDL_RenderFillRectF(renderer_, &c.rect);
        break;
      case Command::Kind::Geometry:
        SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(renderer_, c.texture, c.vertices.data(),
                           static_cast<int>(c.vertices.size()), nullptr, 0);
        break;
    }
  }
}

}  // namespace ro::bench
