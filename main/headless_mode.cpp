// Headless: the same engine and game with tracing services and no window, driven by a script.
#include <iostream>

#include "app/asset_check.h"
#include "app/asset_manifest.h"
#include "app/robo_orchard_app.h"
#include "modes.h"
#include "paths.h"
#include "ro/data_folder_guard.h"
#include "ro/headless/headless_platform.h"
#include "ro/headless/script_file.h"
#include "ro/sdl/asset_check.h"
#include "ro/sdl/sdl_context.h"
#include "ro/stderr_line.h"
#include "start_checks.h"

namespace ro::app {

int runHeadless(const Options& options, const std::filesystem::path& assets,
                const Settings& settings) {
  const std::optional<headless::Script> script =
      headless::readScriptFile(options.script, writeStderrLine);
  if (!script) return 2;

  auto dataFolder = checkBeforeStart(options, assets, fontCheck);
  if (!dataFolder) return 1;
  // Every write into the data folder checks first that the folder is still this game's.
  DataFolderGuard files(dataFolder->path, dataFolder->lock, writeStderrLine);

  std::ios::sync_with_stdio(false);
  headless::HeadlessPlatform platform({.assets = assets,
                                       .dataDir = dataFolder->path,
                                       .clock = options.clock,
                                       .store = {.synchronous = true, .ops = &files}},
                                      std::cout);
  if (platform.error()) return 1;  // told on stderr
  files.onMadeAgain([&platform] { platform.saveAgain(); });
  platform.engine().images().tellUnreadable(writeStderrLine);
  for (const auto& [key, value] : settings) platform.engine().setSetting(key, value);
  game::RoboOrchardApp app(platform.engine(), options.level);
  app.initContextAttributes();
  if (!app.launchFinished()) {
    complain("the game did not start");
    return 1;
  }
  return headless::runScriptTelling(*script, options.script.string(), platform, app,
                                    writeStderrLine);
}

}  // namespace ro::app
