// The window: SDL video, sound and input at a fixed 60 ticks a second.
#include <malloc.h>

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/asset_manifest.h"
#include "app/robo_orchard_app.h"
#include "app/settings.h"
#include "asset_check.h"
#include "modes.h"
#include "paths.h"
#include "ro/bridge/bridge_overlay.h"
#include "ro/bridge/desktop_bridge.h"
#include "ro/engine.h"
#include "ro/file_store.h"
#include "ro/sdl/asset_check.h"
#include "ro/sdl/font_cache.h"
#include "ro/sdl/sdl_context.h"
#include "ro/sdl/sdl_sound.h"
#include "ro/sdl/sdl_window.h"
#include "ro/sdl/system_clock.h"
#include "ro/sdl/text_measurer.h"
#include "start_checks.h"
#include "stderr_log.h"

namespace ro::app {

namespace {
// The window decodes every image once up front, so a file that only looks right is caught
// before the window opens rather than drawn as nothing. The images are decoded all at once on
// several threads (one by one they took two thirds of the start-up); the check then reads their
// results in the manifest's order, so the line told is the one a check in order would tell.
class Decodes {
 public:
  Decodes(std::span<const game::AssetEntry> manifest, const std::filesystem::path& root) {
    std::vector<sdl::ImageToCheck> images;
    for (const auto& entry : manifest) {
      if (entry.kind == game::AssetKind::Image) images.push_back({entry.path, entry.size});
    }
    const auto results = sdl::checkImages(root, images);
    for (std::size_t i = 0; i < images.size(); ++i) images_.emplace(images[i].path, results[i]);
  }

  std::optional<std::string> operator()(const std::filesystem::path& root,
                                        const game::AssetEntry& entry) const {
    switch (entry.kind) {
      case game::AssetKind::Image:
        return images_.at(entry.path);
      case game::AssetKind::Font:
        return sdl::checkFont(root, entry.path);
      case game::AssetKind::Sound:
        break;
    }
    return std::nullopt;
  }

 private:
  std::map<std::string_view, std::optional<std::string>> images_;
};
}  // namespace

int runWindow(const Options& options, const std::filesystem::path& assets,
              const Settings& settings) {
  // glibc raises its trim threshold after the first large free, and every thread's malloc arena
  // then keeps megabytes of freed memory; the image check's decoding threads each left about
  // 1 MB in the window's memory for as long as it ran. Held at glibc's default instead.
  ::mallopt(M_TRIM_THRESHOLD, 128 * 1024);
  const auto dataDir = checkBeforeStart(
      options, assets, [&assets] { return DeepCheck(Decodes(game::assetManifest(), assets)); });
  if (!dataDir) return 1;
  sdl::SdlContext context({.video = true, .audio = true});
  if (!context.ok()) return 1;  // "no display: …" is on stderr

  FileStore store(*dataDir);
  auto fonts = std::make_shared<sdl::FontCache>(assets);
  sdl::SdlTextMeasurer text(fonts);
  sdl::SdlSound sound(assets);  // without a device it says so once and stays silent
  bridge::DesktopBridge bridge({.dataDir = *dataDir});
  sdl::SystemClock clock;
  StderrLog log;
  sdl::SdlWindow window({.assetRoot = assets, .fonts = fonts, .fullscreen = options.fullscreen});

  Engine engine(assets, Services{sound, store, bridge, clock, log, text, window});
  for (const auto& [key, value] : settings) engine.setSetting(key, value);
  bridge.setLeaderboardId(game::settings::leaderboardId(engine));
  game::RoboOrchardApp app(engine, options.level);
  app.initContextAttributes();
  // Launching asks the window for its view, which opens it.
  if (!app.launchFinished()) {
    complain("the game did not start");
    return 1;
  }
  if (!window.isOpen() && window.open()) return 1;  // open() has told why

  // The banner and the leaderboard are drawn over the game, and the leaderboard takes the
  // input while it is open.
  bridge::BridgeOverlay overlay(bridge, window.renderer(), assets, fonts);
  sdl::LoopOptions loop = sdl::LoopOptions::fromEnvironment();
  loop.overlay = [&overlay](SDL_Renderer*) { overlay.draw(); };
  loop.interceptEvent = [&bridge](const SDL_Event& e) { return bridge.interceptEvent(e); };
  window.run(engine, app, loop);
  return 0;
}

}  // namespace ro::app
