// The game in a window drawn by SDL's software renderer (what a machine without a working OpenGL
// gets) at the sizes players open it: 800 × 480, and 1600 × 960 and 2400 × 1440, which a first
// start opens on a 1920 × 1200 and a 2880 × 1800 screen. Two moments: the main menu (three
// full-canvas layers, the screen players see most) and the level-10 clear's shower at its height
// (700 turning flakes and the panel, reached by play).
//
//   pacing     the real window loop for a few seconds at the moment: pictures presented per tick
//              run. Goal at 1600 × 960 and 2400 × 1440: every tick presented (≥ 0.98).
//   speed      frames per second drawing the moment and presenting it, ours (the stage's draw
//              list through the game's renderer) against the reference (scaled_reference.h, the
//              fastest SDL program we know for the same-looking picture, turned flakes copied
//              from sprites turned beforehand), in alternating rounds, medians. Goal at 800 × 480:
//              ours ≥ 0.95 × the reference.
//
// SDL's software renderer presents through OpenGL unless SDL_FRAMEBUFFER_ACCELERATION is 0: the
// game sets it to 0 when it falls back to that renderer (a machine without a working OpenGL
// would have none to present through), and so does this benchmark, unless the variable is set.
//
//   window_scale_bench [seconds per size, moment and part]
//
// Run under Xvfb with a screen of at least 2400 × 1440 and SDL_VIDEODRIVER=x11, pinned:
//   Xvfb :9 -screen 0 2560x1600x24 & DISPLAY=:9 SDL_VIDEODRIVER=x11 taskset -c 2 window_scale_bench
#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "draw_target.h"
#include "figure.h"
#include "heavy_moments.h"
#include "ro/sdl/draw_renderer.h"
#include "ro/sdl/sdl_context.h"
#include "ro/sdl/sdl_window.h"
#include "scaled_reference.h"

namespace ro::bench {
namespace {

using Clock = std::chrono::steady_clock;

struct WindowSize {
  int w, h;
  std::string text() const { return std::to_string(w) + " × " + std::to_string(h); }
};

struct Pacing {
  double seconds = 0;
  std::int64_t ticks = 0, presents = 0;
  double perTick() const { return ticks ? static_cast<double>(presents) / ticks : 0; }
};

// The real window loop, as the game runs it with the software renderer, at the moment reached,
// counted from kSettle seconds in: the first frames at a new scale make the images' copies at it.
constexpr double kSettle = 0.5;

Pacing pace(HeadlessGame& game, WindowSize size, double seconds) {
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  sdl::SdlWindow window({.assetRoot = RO_ASSET_DIR, .fonts = nullptr});
  Pacing p;
  const bool opened = !window.open();
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "");
  if (!opened) return p;
  SDL_SetWindowSize(window.window(), size.w, size.h);
  SDL_SetWindowPosition(window.window(), 0, 0);
  const auto start = Clock::now();
  std::int64_t firstTick = -1;
  sdl::LoopOptions options;
  options.onFrame = [&](std::int64_t) {
    if (Clock::now() - start < std::chrono::duration<double>(kSettle + seconds)) return;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  };
  // Right before each present: the pictures, and the ticks since the first one counted.
  options.overlay = [&](SDL_Renderer*) {
    if (Clock::now() - start < std::chrono::duration<double>(kSettle)) return;
    const std::int64_t tick = game.stage().tickIndex();
    if (firstTick < 0) firstTick = tick;
    ++p.presents;
    p.ticks = tick - firstTick + 1;
  };
  window.run(game.engine(), game.app(), options);
  p.seconds = std::chrono::duration<double>(Clock::now() - start).count() - kSettle;
  return p;
}

// The window drawn is raised first: one under the other would present only what shows of it.
template <typename Frame>
double framesPerSecond(double seconds, const DrawTarget& target, Frame frame) {
  SDL_RaiseWindow(target.window.get());
  frame();
  SDL_RenderPresent(target.renderer.get());
  SDL_PumpEvents();
  const auto start = Clock::now();
  const auto until = start + std::chrono::duration<double>(seconds);
  std::int64_t frames = 0;
  do {
    frame();
    SDL_RenderPresent(target.renderer.get());
    ++frames;
  } while (Clock::now() < until);
  return frames / std::chrono::duration<double>(Clock::now() - start).count();
}

struct Speed {
  double ours = 0, reference = 0;
  double oursDrawMs = 0, presentMs = 0;  // of one frame of ours: drawing, then presenting
  std::size_t turnedCopies = 0;
};

// Each in a window of its own, of the same size and renderer: ours with the canvas as its
// logical size, as the game's window has it, the reference in the window's own pixels.
Speed race(HeadlessGame& game, WindowSize size, double seconds) {
  Speed s;
  auto referenceTarget = windowTarget(WindowRenderer::Software, size.w, size.h);
  auto target = windowTarget(WindowRenderer::Software, size.w, size.h);
  if (!target || !referenceTarget) return s;
  SDL_RenderSetLogicalSize(referenceTarget->renderer.get(), 0, 0);
  SDL_Renderer* renderer = target->renderer.get();
  sdl::DrawListRenderer ours(renderer, RO_ASSET_DIR, nullptr);
  DrawList list;
  game.stage().buildDrawList(list);
  const ScaledReference reference(referenceTarget->renderer.get(), list,
                                  static_cast<float>(size.w) / 800, {0, 0});
  auto drawOurs = [&] {
    game.stage().buildDrawList(list);
    ours.draw(list);
  };
  // Warm: textures, scaled copies and turned sprites made.
  for (int i = 0; i < 3; ++i) {
    drawOurs();
    SDL_RenderPresent(renderer);
    reference.draw();
    SDL_RenderPresent(referenceTarget->renderer.get());
  }
  constexpr int kRounds = 6;
  std::vector<double> oursFps, referenceFps, drawMs, presentMs;
  const double slice = seconds / (2 * kRounds);
  for (int r = 0; r < kRounds; ++r) {
    referenceFps.push_back(framesPerSecond(slice, *referenceTarget, [&] { reference.draw(); }));
    oursFps.push_back(framesPerSecond(slice, *target, drawOurs));
    SDL_RaiseWindow(target->window.get());
    SDL_PumpEvents();
    const auto t0 = Clock::now();
    drawOurs();
    SDL_RenderFlush(renderer);  // the software renderer draws its queue here
    const auto t1 = Clock::now();
    SDL_RenderPresent(renderer);
    const auto t2 = Clock::now();
    drawMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    presentMs.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
  }
  s.ours = spreadOf(oursFps).median;
  s.reference = spreadOf(referenceFps).median;
  s.oursDrawMs = spreadOf(drawMs).median;
  s.presentMs = spreadOf(presentMs).median;
  s.turnedCopies = ours.lastStats().turnedCopies;
  return s;
}

const HeavyMoment& momentNamed(const std::string& name) {
  for (const HeavyMoment& m : heavyMoments()) {
    if (name == m.name) return m;
  }
  std::abort();
}

}  // namespace
}  // namespace ro::bench

int main(int argc, char** argv) {
  using namespace ro::bench;
  const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 4.0;
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  ::setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
  ro::sdl::SdlContext context(ro::sdl::SdlSubsystems{.video = true});
  if (!context.ok()) return 1;
  std::printf("video driver %s, SDL_FRAMEBUFFER_ACCELERATION=%s\n", SDL_GetCurrentVideoDriver(),
              std::getenv("SDL_FRAMEBUFFER_ACCELERATION"));
  const char* moments[] = {"main menu", "shower reached by play (level 10)"};
  double leastPacing = 1e9, leastSpeed = 1e9;
  for (const WindowSize size : {WindowSize{800, 480}, {1600, 960}, {2400, 1440}}) {
    for (const char* name : moments) {
      const HeavyMoment& moment = momentNamed(name);
      auto paced = moment.reach();
      const Pacing p = pace(*paced, size, seconds);
      auto raced = moment.reach();
      const Speed s = race(*raced, size, seconds);
      std::printf(
          "%-11s %-34s pacing %lld presents / %lld ticks = %.3f   speed ours %6.1f fps "
          "(draw %.1f ms + present %.1f ms, %zu turned copies), reference %6.1f fps = ours "
          "%.3f ×\n",
          size.text().c_str(), name, static_cast<long long>(p.presents),
          static_cast<long long>(p.ticks), p.perTick(), s.ours, s.oursDrawMs, s.presentMs,
          s.turnedCopies, s.reference, s.reference > 0 ? s.ours / s.reference : 0.0);
      std::fflush(stdout);
      if (size.w == 800) {
        leastSpeed = std::min(leastSpeed, s.reference > 0 ? s.ours / s.reference : 0.0);
      } else {
        leastPacing = std::min(leastPacing, p.perTick());
      }
    }
  }
  printFigure(
      "software renderer in an X11 window at 1600 × 960 and 2400 × 1440, menu and "
      "level-10 clear shower: pictures presented per tick (least)",
      formatted("%.3f", leastPacing), "every tick: 1.000", "≥ 0.98", leastPacing >= 0.98);
  printFigure(
      "the same at 800 × 480: frames per second against the fastest SDL program for the "
      "same-looking picture (least)",
      formatted("%.3f × the reference", leastSpeed), "reference: turned flakes copied", "≥ 0.95 ×",
      leastSpeed >= 0.95);
  return 0;
}
