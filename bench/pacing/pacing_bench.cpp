// The window loop's pacing over ten seconds of the real game (the loading screen and the menu it
// fades to) in a real window, with SDL's software renderer and with the accelerated one: how
// many frames were presented with no new tick since the last one (a picture shown twice), how
// many ticks were never shown, and how many ticks ran against the 600 that ten seconds hold.
// Goal: no frame without a new tick, on either renderer.
//
// By default the offscreen video driver is used; SDL_VIDEODRIVER=x11 under Xvfb gives X11.
//
//   pacing_bench [seconds]
#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/robo_orchard_app.h"
#include "figure.h"
#include "ro/engine.h"
#include "ro/null/null_services.h"
#include "ro/sdl/sdl_context.h"
#include "ro/sdl/sdl_window.h"

namespace ro::bench {
namespace {

struct Pacing {
  std::string renderer;
  double seconds = 0;
  std::int64_t ticks = 0, presents = 0, repeated = 0, unshown = 0;
};

Pacing measure(const char* renderHint, double seconds) {
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, renderHint);
  null::NullServices quiet;
  sdl::SdlWindow window({.assetRoot = RO_ASSET_DIR, .fonts = nullptr});
  Pacing p;
  if (window.open()) return p;
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "");
  p.renderer = window.rendererName() + (window.vsync() ? " (vsync)" : "");
  Engine engine(RO_ASSET_DIR, Services{quiet.sound, quiet.store, quiet.bridge, quiet.clock,
                                       quiet.log, quiet.text, window});
  game::RoboOrchardApp app(engine, 0);
  app.initContextAttributes();
  if (!app.launchFinished()) return p;
  const auto start = std::chrono::steady_clock::now();
  std::int64_t lastShown = -1;
  sdl::LoopOptions options;
  options.onFrame = [&](std::int64_t) {
    if (std::chrono::steady_clock::now() - start < std::chrono::duration<double>(seconds)) return;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  };
  // Drawn over the game right before each present: which tick the picture shows.
  options.overlay = [&](SDL_Renderer*) {
    const std::int64_t tick = engine.stage().tickIndex();
    if (lastShown >= 0 && tick == lastShown) ++p.repeated;
    if (lastShown >= 0 && tick > lastShown + 1) p.unshown += tick - lastShown - 1;
    lastShown = tick;
  };
  const sdl::LoopResult result = window.run(engine, app, options);
  p.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  p.ticks = result.ticks;
  p.presents = result.presents;
  return p;
}

}  // namespace
}  // namespace ro::bench

int main(int argc, char** argv) {
  using namespace ro::bench;
  const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 10.0;
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  ro::sdl::SdlContext context(ro::sdl::SdlSubsystems{.video = true});
  if (!context.ok()) return 1;
  const std::string driver = SDL_GetCurrentVideoDriver();
  for (const char* hint : {"software", ""}) {
    const Pacing p = measure(hint, seconds);
    if (p.renderer.empty()) continue;
    std::printf(
        "%s %-20s %.2f s: %lld ticks (%.2f a second), %lld presents, %lld with no new tick, "
        "%lld ticks never shown\n",
        driver.c_str(), p.renderer.c_str(), p.seconds, static_cast<long long>(p.ticks),
        p.ticks / p.seconds, static_cast<long long>(p.presents), static_cast<long long>(p.repeated),
        static_cast<long long>(p.unshown));
    printFigure(
        "frames presented with no new tick (" + driver + ", " + p.renderer + ")",
        formatted("%.0f", static_cast<double>(p.repeated)) + formatted(" in %.0f s", p.seconds) +
            formatted(", %.0f ticks never shown", static_cast<double>(p.unshown)),
        formatted("%.0f ticks", static_cast<double>(p.ticks)) + formatted(" in %.2f s", p.seconds) +
            formatted(" (%.3f a second)", p.ticks / p.seconds),
        "0", p.repeated == 0);
  }
  return 0;
}
