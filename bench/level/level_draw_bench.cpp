// Frames per second drawing level 10 at its worst moment (the whole course and a 700-flake
// shine shower, see peak_moment.h): our path, the stage's draw list through the batched
// renderer every frame, beside a raw SDL loop that submits the same quads, turned into SDL
// vertices once, with one SDL_RenderGeometry call per run of one texture and no engine.
// Goal: ours ≥ 0.9 × raw.
//
// Targets: SDL's software renderer on an 800 × 480 surface, and the window's accelerated
// renderer (no vsync) when the video driver has one; by default the offscreen driver is used,
// SDL_VIDEODRIVER=x11 under Xvfb takes the X server's.
//
//   level_draw_bench [seconds]   time per path and target, split into interleaved rounds
#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "draw_target.h"
#include "figure.h"
#include "headless_game.h"
#include "peak_moment.h"
#include "ro/sdl/draw_renderer.h"
#include "ro/sdl/font_cache.h"
#include "ro/sdl/sdl_context.h"
#include "ro/sdl/text_textures.h"
#include "ro/sdl/texture_cache.h"

namespace ro::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr Size kCanvas{800, 480};

// The same quads, as the raw loop submits them: one vertex array per run of one texture.
struct RawRun {
  SDL_Texture* texture;
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
};

bool offCanvas(const DrawQuad& q) {
  float minX = q.corners[0].x, maxX = minX, minY = q.corners[0].y, maxY = minY;
  for (const Vec2& p : q.corners) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  return maxX < 0 || minX > kCanvas.w || maxY < 0 || minY > kCanvas.h;
}

// Textures come from SDL's loaders once, before the clock starts; nothing of the engine is
// touched while the raw loop runs.
class RawScene {
 public:
  RawScene(SDL_Renderer* renderer, const DrawList& list)
      : images_(renderer, RO_ASSET_DIR),
        texts_(renderer, std::make_shared<sdl::FontCache>(RO_ASSET_DIR)) {
    static constexpr float kU[4] = {0, 1, 1, 0};
    static constexpr float kV[4] = {1, 1, 0, 0};
    for (const DrawQuad& q : list.quads) {
      if (q.alpha == 0 || offCanvas(q)) continue;
      SDL_Texture* texture = q.source == DrawQuad::Source::Image  ? images_.get(q.image->path)
                             : q.source == DrawQuad::Source::Text ? texts_.get(*q.text)
                                                                  : images_.white();
      if (!texture) continue;
      if (runs_.empty() || runs_.back().texture != texture) runs_.push_back({texture, {}, {}});
      RawRun& run = runs_.back();
      const SDL_Color color{q.color.r, q.color.g, q.color.b, q.alpha};
      const int base = static_cast<int>(run.vertices.size());
      for (int i = 0; i < 4; ++i) {
        const float v = q.flipY ? 1.0f - kV[i] : kV[i];
        run.vertices.push_back({{q.corners[i].x, kCanvas.h - q.corners[i].y}, color, {kU[i], v}});
      }
      for (int i : {0, 1, 2, 0, 2, 3}) run.indices.push_back(base + i);
      ++quads_;
    }
  }
  void draw(SDL_Renderer* renderer) const {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    for (const RawRun& run : runs_) {
      SDL_RenderGeometry(renderer, run.texture, run.vertices.data(),
                         static_cast<int>(run.vertices.size()), run.indices.data(),
                         static_cast<int>(run.indices.size()));
    }
  }
  std::size_t quads() const { return quads_; }
  std::size_t runs() const { return runs_.size(); }

 private:
  sdl::TextureCache images_;
  sdl::TextTextureCache texts_;
  std::vector<RawRun> runs_;
  std::size_t quads_ = 0;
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
  double raw = 0, ours = 0;
  std::size_t quads = 0, batches = 0, rawQuads = 0, rawRuns = 0;
};

Result measure(const DrawTarget& target, HeadlessGame& game, double seconds) {
  sdl::DrawListRenderer drawer(target.renderer.get(), RO_ASSET_DIR, nullptr);
  DrawList list;
  game.stage().buildDrawList(list);
  const RawScene raw(target.renderer.get(), list);
  // One frame of each first: textures are made, text rendered, caches warm.
  drawer.draw(list);
  raw.draw(target.renderer.get());
  target.finish();
  constexpr int kRounds = 10;
  std::vector<double> rawFps, ourFps;
  for (int r = 0; r < kRounds; ++r) {
    rawFps.push_back(
        framesPerSecond(seconds / kRounds, target, [&] { raw.draw(target.renderer.get()); }));
    ourFps.push_back(framesPerSecond(seconds / kRounds, target, [&] {
      game.stage().buildDrawList(list);
      drawer.draw(list);
    }));
  }
  return {spreadOf(rawFps).median,
          spreadOf(ourFps).median,
          drawer.lastStats().quads,
          drawer.lastStats().batches,
          raw.quads(),
          raw.runs()};
}

}  // namespace
}  // namespace ro::bench

int main(int argc, char** argv) {
  using namespace ro::bench;
  const double seconds = argc > 1 ? std::max(0.2, std::atof(argv[1])) : 6.0;
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  ro::sdl::SdlContext context(ro::sdl::SdlSubsystems{.video = true});
  HeadlessGame game(10);
  reachCoursePeak(game);
  std::vector<std::unique_ptr<DrawTarget>> targets;
  if (auto t = softwareTarget()) targets.push_back(std::move(t));
  if (context.hasVideo()) {
    if (auto t = windowTarget()) targets.push_back(std::move(t));
  }
  for (const auto& target : targets) {
    const Result r = measure(*target, game, seconds);
    std::printf(
        "%-28s raw %8.1f fps   ours %8.1f fps   ours/raw %.3f   (ours %zu quads in %zu "
        "batches, raw %zu in %zu runs)\n",
        target->name.c_str(), r.raw, r.ours, r.ours / r.raw, r.quads, r.batches, r.rawQuads,
        r.rawRuns);
    printFigure("drawing the worst moment, frames per second (" + target->name + ")",
                formatted("%.0f fps", r.ours) + formatted(" = %.3f × raw", r.ours / r.raw),
                formatted("raw SDL loop %.0f fps", r.raw), "≥ 0.9 × raw", r.ours >= 0.9 * r.raw);
  }
  return 0;
}
