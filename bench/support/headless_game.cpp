/*
 * Builds a game on the headless platform and drives it by script text or by bare stage ticks. The
 * trace passes through out_ into the counting sink, so both must outlive the platform. A failed
 * start or a bad or failed script throws std::runtime_error instead of leaving a benchmark to time
 * a broken game.
 */
#include "headless_game.h"

#include <sstream>
#include <stdexcept>
#include <string>

#include "bench_devices.h"
#include "ro/headless/script.h"
#include "ro/headless/script_runner.h"

namespace ro::bench {

HeadlessGame::HeadlessGame(int level, FileStoreOptions store)
    : dir_("ro-bench-game"), out_(&sink_) {
  platform_ = std::make_unique<headless::HeadlessPlatform>(
      headless::HeadlessOptions{
          .assets = RO_ASSET_DIR, .dataDir = dir_.path(), .clock = 1000, .store = std::move(store)},
      out_, benchDevices());
  app_ = std::make_unique<game::RoboOrchardApp>(engine(), level);
  app_->initContextAttributes();
  if (!app_->launchFinished()) throw std::runtime_error("the game did not start");
}

HeadlessGame::~HeadlessGame() {
  // The app was built over the platform's engine, so it must go first.
  app_.reset();
  platform_.reset();  // the store's last save is finished here, before the folder goes
}

void HeadlessGame::run(std::string_view text) {
  const headless::Script script = headless::parseScript(text);
  if (script.error) {
    throw std::runtime_error("bench script line " + std::to_string(script.error->line) + ": " +
                             script.error->message);
  }
  std::ostringstream err;
  if (headless::runScript(script, "bench", *platform_, *app_, err) != 0) {
    throw std::runtime_error(err.str());
  }
}

void HeadlessGame::ticks(std::int64_t n) {
  for (std::int64_t i = 0; i < n; ++i) stage().tick();
}

game::LevelLayer& HeadlessGame::layer() {
  const ScenePtr& scene = stage().runningScene();
  // Only the first child is tried: a level layer placed behind another child would not be found.
  if (scene && !scene->children().empty()) {
    if (auto* layer = dynamic_cast<game::LevelLayer*>(scene->children().front().get())) {
      return *layer;
    }
  }
  throw std::runtime_error("no level on stage");
}

}  // namespace ro::bench
