// Frames per second drawing each of the game's heavy moments (heavy_moments.h) at the canvas's
// own size, 800 × 480, on every target there is: SDL's software renderer on a surface, a window
// drawn by the software renderer (presenting its own surface, SDL_FRAMEBUFFER_ACCELERATION=0, as
// the game's window does and as a machine without a working OpenGL can only do), and the
// window's accelerated renderer (no vsync). Three ways of drawing each:
//
//   ours      the stage's draw list through the renderer, every frame (its fast paths on, the
//             turned flakes copied from their strips);
//   plain     the same renderer with its fast paths off (every quad blended, split the one
//             same way): what the game drew before them;
//   baseline  an SDL program with no engine that draws the turned flakes the way the game once
//             did, filled as triangles: built once from the draw list, it copies every upright
//             image at its own size with SDL_RenderCopyExF (unblended when opaque at full
//             opacity), fills solid boxes with SDL_RenderFillRectF and draws the rest with one
//             SDL_RenderGeometry per run of one texture. The fastest SDL program for the
//             same-looking picture, the flakes turned beforehand, is window_scale_bench's
//             reference (bench/support/scaled_reference.h).
//
// The three run alternately in short rounds, so the load of the machine falls on all alike; the
// figures are medians. Goals: the worst moment in a software window ≥ 60 fps and ≥ 0.95 × the
// baseline; on OpenGL, no slower than plain.
//
// By default the offscreen video driver is used; SDL_VIDEODRIVER=x11 under Xvfb gives real X11
// windows.
//
//   level_draw_bench [seconds per moment and target]
#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "draw_target.h"
#include "figure.h"
#include "heavy_moments.h"
#include "ro/sdl/draw_renderer.h"
#include "ro/sdl/font_cache.h"
#include "ro/sdl/sdl_context.h"
#include "ro/sdl/text_textures.h"
#include "ro/sdl/texture_cache.h"

namespace ro::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr Size kCanvas{800, 480};

bool offCanvas(const DrawQuad& q) {
  float minX = q.corners[0].x, maxX = minX, minY = q.corners[0].y, maxY = minY;
  for (const Vec2& p : q.corners) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  return maxX < 0 || minX > kCanvas.w || maxY < 0 || minY > kCanvas.h;
}

// One SDL call of the baseline, made ready before the clock starts.
struct Command {
  enum class Kind { Copy, Fill, Geometry } kind;
  SDL_Texture* texture = nullptr;
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  SDL_Color color{};
  SDL_FRect rect{};
  SDL_RendererFlip flip = SDL_FLIP_NONE;
  std::vector<SDL_Vertex> vertices = {};
  std::vector<int> indices = {};
};

class Baseline {
 public:
  Baseline(SDL_Renderer* renderer, const DrawList& list)
      : images_(renderer, RO_ASSET_DIR),
        texts_(renderer, std::make_shared<sdl::FontCache>(RO_ASSET_DIR)) {
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer, &sx, &sy);
    for (const DrawQuad& q : list.quads) {
      if (q.alpha == 0 || offCanvas(q)) continue;
      sdl::TextureCache::Texture t;
      switch (q.source) {
        case DrawQuad::Source::Image:
          t = images_.lookup(q.image->path);
          break;
        case DrawQuad::Source::Text:
          t.texture = texts_.get(*q.text);
          if (t.texture) SDL_QueryTexture(t.texture, nullptr, nullptr, &t.w, &t.h);
          break;
        case DrawQuad::Source::Solid:
          t = {images_.white(), true, 1, 1};
          break;
      }
      if (!t.texture) continue;
      add(q, t, sx, sy);
    }
  }

  void draw(SDL_Renderer* renderer) const {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    for (const Command& c : commands_) {
      switch (c.kind) {
        case Command::Kind::Copy:
          SDL_SetTextureBlendMode(c.texture, c.blend);
          SDL_SetTextureColorMod(c.texture, c.color.r, c.color.g, c.color.b);
          SDL_SetTextureAlphaMod(c.texture, c.color.a);
          SDL_RenderCopyExF(renderer, c.texture, nullptr, &c.rect, 0, nullptr, c.flip);
          break;
        case Command::Kind::Fill:
          SDL_SetRenderDrawBlendMode(renderer, c.blend);
          SDL_SetRenderDrawColor(renderer, c.color.r, c.color.g, c.color.b, c.color.a);
          SDL_RenderFillRectF(renderer, &c.rect);
          break;
        case Command::Kind::Geometry:
          SDL_SetTextureBlendMode(c.texture, c.blend);
          SDL_RenderGeometry(renderer, c.texture, c.vertices.data(),
                             static_cast<int>(c.vertices.size()), c.indices.data(),
                             static_cast<int>(c.indices.size()));
          break;
      }
    }
  }
  std::size_t calls() const { return commands_.size(); }

 private:
  void add(const DrawQuad& q, const sdl::TextureCache::Texture& t, float sx, float sy) {
    const SDL_Color color{q.color.r, q.color.g, q.color.b, q.alpha};
    const SDL_BlendMode blend =
        t.opaque && q.alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    SDL_FPoint p[4];
    for (int i = 0; i < 4; ++i) p[i] = {q.corners[i].x, kCanvas.h - q.corners[i].y};
    const bool upright =
        p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x;
    const float w = std::fabs(p[1].x - p[0].x), h = std::fabs(p[3].y - p[0].y);
    const bool uniform = t.w == 1 && t.h == 1;
    const bool ownSize = std::fabs(w - t.w) < 0.01f && std::fabs(h - t.h) < 0.01f;
    if (upright && (uniform || ownSize)) {
      // Placed on the pixel the triangle filler would start at, as the game's renderer does.
      auto snap = [](float v, float scale) { return std::ceil(v * scale - 0.5f) / scale; };
      const float x0 = snap(std::min(p[0].x, p[1].x), sx);
      const float y0 = snap(std::min(p[0].y, p[3].y), sy);
      Command c{.kind = uniform && q.source == DrawQuad::Source::Solid ? Command::Kind::Fill
                                                                       : Command::Kind::Copy,
                .texture = t.texture,
                .blend = blend,
                .color = color,
                .rect = {x0, y0, w, h}};
      // The image's left edge is corner 0's, its top row at corner 3 (y down: above corner 0).
      int flip = SDL_FLIP_NONE;
      if (p[1].x < p[0].x) flip |= SDL_FLIP_HORIZONTAL;
      if ((p[3].y > p[0].y) != q.flipY) flip |= SDL_FLIP_VERTICAL;
      c.flip = static_cast<SDL_RendererFlip>(flip);
      commands_.push_back(std::move(c));
      return;
    }
    if (commands_.empty() || commands_.back().kind != Command::Kind::Geometry ||
        commands_.back().texture != t.texture || commands_.back().blend != blend) {
      commands_.push_back({.kind = Command::Kind::Geometry, .texture = t.texture, .blend = blend});
    }
    Command& run = commands_.back();
    static constexpr float kU[4] = {0, 1, 1, 0};
    static constexpr float kV[4] = {1, 1, 0, 0};
    const int base = static_cast<int>(run.vertices.size());
    for (int i = 0; i < 4; ++i) {
      const float v = q.flipY ? 1.0f - kV[i] : kV[i];
      run.vertices.push_back({p[i], color, {kU[i], v}});
    }
    for (int i : {0, 1, 2, 0, 2, 3}) run.indices.push_back(base + i);
  }

  sdl::TextureCache images_;
  sdl::TextTextureCache texts_;
  std::vector<Command> commands_;
};

template <typename Frame>
double framesPerSecond(double seconds, const DrawTarget& target, Frame frame) {
  const auto start = Clock::now();
  const auto until = start + std::chrono::duration<double>(seconds);
  std::int64_t frames = 0;
  do {
    frame();
    target.finish();
    ++frames;
  } while (Clock::now() < until);
  return frames / std::chrono::duration<double>(Clock::now() - start).count();
}

struct Result {
  double ours = 0, plain = 0, baseline = 0;
  std::size_t quads = 0, batches = 0, baselineCalls = 0;
};

Result measure(const DrawTarget& target, HeadlessGame& game, double seconds) {
  sdl::DrawListRenderer ours(target.renderer.get(), RO_ASSET_DIR, nullptr);
  sdl::DrawListRenderer plain(target.renderer.get(), RO_ASSET_DIR, nullptr);
  plain.setFastPaths(false);
  DrawList list;
  game.stage().buildDrawList(list);
  const Baseline baseline(target.renderer.get(), list);
  // One frame of each first: textures are made, text rendered, caches warm.
  ours.draw(list);
  plain.draw(list);
  baseline.draw(target.renderer.get());
  target.finish();
  constexpr int kRounds = 8;
  std::vector<double> oursFps, plainFps, baselineFps;
  const double slice = seconds / (3 * kRounds);
  for (int r = 0; r < kRounds; ++r) {
    baselineFps.push_back(
        framesPerSecond(slice, target, [&] { baseline.draw(target.renderer.get()); }));
    oursFps.push_back(framesPerSecond(slice, target, [&] {
      game.stage().buildDrawList(list);
      ours.draw(list);
    }));
    plainFps.push_back(framesPerSecond(slice, target, [&] {
      game.stage().buildDrawList(list);
      plain.draw(list);
    }));
  }
  return {spreadOf(oursFps).median, spreadOf(plainFps).median, spreadOf(baselineFps).median,
          ours.lastStats().quads,   ours.lastStats().batches,  baseline.calls()};
}

}  // namespace
}  // namespace ro::bench

int main(int argc, char** argv) {
  using namespace ro::bench;
  const double seconds = argc > 1 ? std::max(0.3, std::atof(argv[1])) : 4.0;
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  ro::sdl::SdlContext context(ro::sdl::SdlSubsystems{.video = true});
  std::vector<std::unique_ptr<DrawTarget>> targets;
  if (auto t = softwareTarget()) targets.push_back(std::move(t));
  if (context.hasVideo()) {
    if (auto t = windowTarget(WindowRenderer::Software)) targets.push_back(std::move(t));
    if (auto t = windowTarget(WindowRenderer::Accelerated)) targets.push_back(std::move(t));
  }
  for (const auto& target : targets) {
    std::printf("== %s\n", target->name.c_str());
    const char* worst = nullptr;
    Result worstResult;
    double leastToBaseline = 1e9, leastToPlain = 1e9;
    for (const HeavyMoment& moment : heavyMoments()) {
      auto game = moment.reach();
      const Result r = measure(*target, *game, seconds);
      std::printf(
          "%-34s ours %7.1f fps   plain %7.1f (ours %.2f ×)   baseline %7.1f (ours %.3f ×)   "
          "%zu quads in %zu batches, baseline %zu calls\n",
          moment.name, r.ours, r.plain, r.ours / r.plain, r.baseline, r.ours / r.baseline, r.quads,
          r.batches, r.baselineCalls);
      std::fflush(stdout);
      if (!worst || r.ours < worstResult.ours) worst = moment.name, worstResult = r;
      leastToBaseline = std::min(leastToBaseline, r.ours / r.baseline);
      leastToPlain = std::min(leastToPlain, r.ours / r.plain);
    }
    if (!worst) continue;
    const bool software = target->name.find("software") != std::string::npos;
    printFigure("worst heavy moment, frames per second (" + target->name + "): " + worst,
                formatted("%.0f fps", worstResult.ours) +
                    formatted(" = %.3f × baseline", worstResult.ours / worstResult.baseline) +
                    formatted(", %.2f × plain", worstResult.ours / worstResult.plain),
                formatted("SDL program filling the flakes %.0f fps", worstResult.baseline) +
                    formatted(", plain %.0f fps", worstResult.plain),
                software ? "≥ 60 fps and ≥ 0.95 × baseline" : "≥ 1.0 × plain",
                software ? worstResult.ours >= 60 && worstResult.ours >= 0.95 * worstResult.baseline
                         : leastToPlain >= 1.0);
    std::printf("least over the moments: ours/baseline %.3f, ours/plain %.3f\n", leastToBaseline,
                leastToPlain);
  }
  return 0;
}
