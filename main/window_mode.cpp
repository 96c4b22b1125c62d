// The window: SDL video, sound and input at a fixed 60 ticks a second.
#include <SDL2/SDL.h>
#include <malloc.h>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/asset_check.h"
#include "app/asset_manifest.h"
#include "app/robo_orchard_app.h"
#include "app/settings.h"
#include "image_decodes.h"
#include "modes.h"
#include "paths.h"
#include "replay/run_archive.h"
#include "ro/bridge/bridge_overlay.h"
#include "ro/bridge/desktop_bridge.h"
#include "ro/bridge/watched_shelf.h"
#include "ro/data_folder_guard.h"
#include "ro/data_folder_shelf.h"
#include "ro/engine.h"
#include "ro/file_store.h"
#include "ro/sdl/display_loss.h"
#include "ro/sdl/font_cache.h"
#include "ro/sdl/message_box.h"
#include "ro/sdl/sdl_context.h"
#include "ro/sdl/sdl_sound.h"
#include "ro/sdl/sdl_window.h"
#include "ro/sdl/system_clock.h"
#include "ro/sdl/text_measurer.h"
#include "ro/sdl/texture_cache.h"
#include "ro/sdl/window_memory.h"
#include "ro/stderr_line.h"
#include "start_checks.h"
#include "stderr_log.h"

namespace ro::app {

int runWindow(const Options& options, const std::filesystem::path& assets,
              const Settings& settings) {
  // glibc raises its trim threshold after the first large free, and every thread's malloc arena
  // then keeps megabytes of freed memory; the image check's decoding threads each left about
  // 1 MB in the window's memory for as long as it ran. Held at glibc's default instead.
  ::mallopt(M_TRIM_THRESHOLD, 128 * 1024);
  sdl::SdlContext decoders;  // SDL_image and SDL_ttf, for the check
  if (!decoders.ok()) return 1;
  // The loading screen's first frame is decoded once, by the check, when the game starts there.
  ImageDecodes decodes(
      game::assetManifest(), assets,
      options.level == 0 ? game::firstPictureImages() : std::span<const std::string_view>{});

  // The display and the window (hidden until the check has passed) are opened while the images
  // decode. Their problems are told after the check's, so that a damaged file is told before a
  // missing display, as when the check came first.
  std::optional<sdl::SdlContext> context;
  auto fonts = std::make_shared<sdl::FontCache>(assets);
  sdl::SdlWindow window(
      {.assetRoot = assets, .fonts = fonts, .fullscreen = options.fullscreen, .hidden = true});
  std::optional<std::string> windowProblem;
  decodes.runWhile([&] {
    context.emplace(
        sdl::SdlSubsystems{.video = true, .audio = true, .gamepads = true, .tellFailure = false});
    if (context->ok()) windowProblem = window.open();
  });
  if (auto problem = game::checkAssets(game::assetManifest(), assets, decodes.check())) {
    complain(*problem);
    return 1;
  }
  if (auto problem = context->ok() ? windowProblem : context->error()) {
    complain(*problem);
    return 1;
  }
  std::string dataDirProblem;
  const auto dataDir = prepareDataDir(options.dataDir, dataDirProblem);
  if (!dataDir) {
    complain(dataDirProblem);
    return 1;
  }
  auto dataFolder =
      claimDataFolder(*dataDir, [](const std::string& line) { sdl::showErrorBox(line); });
  if (!dataFolder) return 1;
  // Every write into the data folder checks first that the folder is still this game's.
  DataFolderGuard files(dataFolder->path, dataFolder->lock, writeStderrLine);
  decodes.handOver(window.drawer().textures());
  // Where the game was last closed; moved there while still hidden, so nothing jumps.
  const auto placement = sdl::recallWindow(files, dataFolder->path, writeStderrLine);
  if (placement) window.place(*placement);
  window.show();

  FileStore store(dataFolder->path, {.ops = &files});
  DataFolderShelf folder(dataFolder->path, {.ops = &files});  // the runs' replays
  sdl::SdlTextMeasurer text(fonts);
  sdl::SdlSound sound(assets);  // without a device it says so once and stays silent
  // The loading screen's effects are decoded once its first picture is on screen, not before.
  sound.holdPreloads();
  bridge::DesktopBridge bridge({.dataDir = dataFolder->path, .leaderboard = {.ops = &files}});
  // A level's new best run goes to the shared leaderboard too, when one is set.
  bridge::WatchedShelf runs(folder, [&bridge](std::string_view name, std::string_view bytes) {
    if (game::isBestRunName(name)) bridge.submitRun(std::string(bytes));
  });
  files.onMadeAgain([&store, &folder, &bridge] {
    store.saveAgain();
    folder.saveAgain();
    bridge.saveAgain();
  });
  // Should the X server go away, the saves still finish before the process ends.
  sdl::DisplayLossGuard displayLoss([&store, &folder, &bridge] {
    store.finishSaving();
    folder.finishSaving();
    bridge.finishSaving();
  });
  sdl::SystemClock clock;
  StderrLog log;

  Engine engine(assets, Services{sound, store, bridge, clock, log, text, window, &runs});
  engine.images().tellUnreadable(writeStderrLine);
  for (const auto& [key, value] : settings) engine.setSetting(key, value);
  bridge.setLeaderboardId(game::settings::leaderboardId(engine));
  bridge.goOnline({.serverUrl = game::settings::leaderboardUrl(engine),
                   .playerName = game::settings::playerName(engine),
                   .ops = &files});
  game::RoboOrchardApp app(engine, options.level);
  app.initContextAttributes();
  // Launching asks the window for its view, which is open already.
  if (!app.launchFinished()) {
    complain("the game did not start");
    return 1;
  }

  // The banner and the leaderboard are drawn over the game, and the leaderboard takes the
  // input while it is open.
  bridge::BridgeOverlay overlay(bridge, window.renderer(), assets, fonts);
  sdl::LoopOptions loop = sdl::LoopOptions::fromEnvironment();
  loop.overlay = [&overlay](SDL_Renderer*) { overlay.draw(); };
  loop.interceptEvent = [&bridge](const SDL_Event& e) { return bridge.interceptEvent(e); };
  loop.onFrame = [&sound](std::int64_t frame) {
    if (frame == 1) sound.releasePreloads();  // the first picture has been presented
  };
  const sdl::LoopResult result = window.run(engine, app, loop);
  // However the window was closed, a run whose outcome is settled keeps what it owes.
  engine.stage().close();
  sdl::rememberWindow(files, dataFolder->path, window.placement(), placement);
  // Play goes on after a screenshot that could not be written; the status still tells it.
  return result.screenshotFailed ? 1 : 0;
}

}  // namespace ro::app
