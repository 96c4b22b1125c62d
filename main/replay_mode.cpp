// --replay FILE: a recorded run played back through the game's own code. Headless, it prints the
// run's trace and proves the run; in the window, the player watches it and the back key (B on a
// gamepad) leaves. Either way the level opens as `--level N` opens it, the clock stands at the
// recorded seed, the store is a scratch store in memory holding what the run's set-up read, and the
// replay player is the only file shelf: the player's data folder is never opened.
#include <SDL2/SDL.h>

#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "app/robo_orchard_app.h"
#include "modes.h"
#include "regular_file.h"
#include "replay/replay_format.h"
#include "replay/replay_player.h"
#include "ro/engine.h"
#include "ro/headless/headless_platform.h"
#include "ro/input.h"
#include "ro/null/fixed_clock.h"
#include "ro/null/memory_store.h"
#include "ro/null/null_services.h"
#include "ro/sdl/font_cache.h"
#include "ro/sdl/sdl_context.h"
#include "ro/sdl/sdl_sound.h"
#include "ro/sdl/sdl_window.h"
#include "ro/sdl/text_measurer.h"
#include "ro/stderr_line.h"
#include "start_checks.h"
#include "stderr_log.h"

namespace ro::app {

namespace {

// The watcher's keys and gamepad buttons never reach the game (the stage drops them under a feed
// anyway); the game's own back key, B on a pad too, ends the replay.
bool takeWatcherKey(Key key, bool pressed, Stage& stage) {
  if (!pressed && isBackKey(key)) stage.end();
  return true;
}

// The keys and the pads' buttons pass on to the window loop, which names them as the game does;
// the mouse and touches are the watcher's and go no further.
bool takeWatcherPointer(const SDL_Event& e) {
  const bool key = e.type >= SDL_KEYDOWN && e.type < SDL_MOUSEMOTION;
  const bool pad = e.type >= SDL_JOYAXISMOTION && e.type < SDL_FINGERDOWN;
  return !key && !pad && e.type >= SDL_KEYDOWN && e.type < SDL_CLIPBOARDUPDATE;
}

int replayHeadless(const Settings& settings, const std::filesystem::path& assets,
                   game::ReplayPlayer& player, const std::string& name) {
  if (!checkAssetsBeforeStart(assets, fontCheck)) return 1;

  std::ios::sync_with_stdio(false);
  headless::HeadlessPlatform platform({.assets = assets,
                                       .dataDir = {},
                                       .clock = player.replay().seed,
                                       .scratchStore = player.storedBeforeRun(),
                                       .files = &player},
                                      std::cout);
  if (platform.error()) return 1;  // told on stderr
  for (const auto& [key, value] : settings) platform.engine().setSetting(key, value);
  game::RoboOrchardApp app(platform.engine(), player.replay().level);
  app.initContextAttributes();
  if (!app.launchFinished()) {
    complain("the game did not start");
    return 1;
  }
  Stage& stage = platform.engine().stage();
  player.start(stage);
  while (!player.finished() && !stage.ended()) {
    if (player.backFromTheBackgroundNext()) {
      app.enteredBackground();
      app.willEnterForeground();
    }
    stage.tick();
  }
  std::cout.flush();
  if (const auto problem = player.mismatch()) {
    complain(name + ": " + *problem);
    return 2;
  }
  return 0;
}

int replayInWindow(const Options& options, const Settings& settings,
                   const std::filesystem::path& assets, game::ReplayPlayer& player,
                   const std::string& name) {
  if (!checkAssetsBeforeStart(assets, [&assets] { return decodingCheck(assets); })) return 1;
  sdl::SdlContext context({.video = true, .audio = true, .gamepads = true});
  if (!context.ok()) return 1;  // "no display: …" is on stderr

  null::MemoryStore store;
  store.values = player.storedBeforeRun();
  auto fonts = std::make_shared<sdl::FontCache>(assets);
  sdl::SdlTextMeasurer text(fonts);
  sdl::SdlSound sound(assets);
  null::NullBridge bridge;  // no banner, no games service: a replay settles no score
  null::FixedClock clock(player.replay().seed);
  StderrLog log;
  const int level = player.replay().level;
  sdl::SdlWindow window({.assetRoot = assets,
                         .fonts = fonts,
                         .fullscreen = options.fullscreen,
                         .title = "Robo Orchard: a replay of level " + std::to_string(level)});

  Engine engine(assets, Services{sound, store, bridge, clock, log, text, window, &player});
  engine.images().tellUnreadable(writeStderrLine);
  for (const auto& [key, value] : settings) engine.setSetting(key, value);
  game::RoboOrchardApp app(engine, level);
  app.initContextAttributes();
  if (!app.launchFinished()) {
    complain("the game did not start");
    return 1;
  }
  if (!window.isOpen() && window.open()) return 1;  // open() has told why
  player.start(engine.stage());

  // Judged once, as soon as no later tick can change it; the scene then plays on for the watcher.
  std::optional<std::optional<std::string>> verdict;
  auto judge = [&] {
    if (verdict || !player.finished()) return;
    verdict = player.mismatch();
    if (*verdict) complain(name + ": " + **verdict);
  };
  sdl::LoopOptions loop = sdl::LoopOptions::fromEnvironment();
  loop.interceptEvent = takeWatcherPointer;
  loop.interceptKey = [&engine](Key key, bool pressed) {
    return takeWatcherKey(key, pressed, engine.stage());
  };
  loop.onFrame = [&judge](std::int64_t) { judge(); };
  window.run(engine, app, loop);
  judge();
  // Left before the end: nothing was proven, and nothing went wrong either.
  return verdict && *verdict ? 2 : 0;
}

}  // namespace

int runReplay(const Options& options, const std::filesystem::path& assets,
              const Settings& settings) {
  const std::string name = options.replay->string();
  // At most one byte past the bound, which the reader then refuses: a huge file is never read.
  std::string text;
  if (const auto problem = readRegularFile(*options.replay, text, game::kMaxReplayBytes)) {
    complain("--replay: cannot read " + name + ": " + *problem);
    return 2;
  }
  game::ReplayRead read = game::parseReplay(text);
  if (!read.replay) {
    const std::string at = read.line > 0 ? ":" + std::to_string(read.line) : "";
    complain(name + at + ": " + read.problem);
    return 2;
  }
  game::ReplayPlayer player(std::move(*read.replay));
  return options.headless ? replayHeadless(settings, assets, player, name)
                          : replayInWindow(options, settings, assets, player, name);
}

}  // namespace ro::app
