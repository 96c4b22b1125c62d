// Headless: the same engine and game with tracing services and no window, driven by a script.
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/asset_manifest.h"
#include "app/robo_orchard_app.h"
#include "asset_check.h"
#include "modes.h"
#include "paths.h"
#include "ro/headless/headless_platform.h"
#include "ro/headless/script_runner.h"
#include "ro/sdl/asset_check.h"
#include "ro/sdl/sdl_context.h"
#include "ro/stderr_line.h"
#include "start_checks.h"

namespace ro::app {

int runHeadless(const Options& options, const std::filesystem::path& assets,
                const Settings& settings) {
  const std::string scriptName = options.script.string();
  std::ifstream in(options.script, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in || in.bad()) {
    complain("--script: cannot read " + scriptName);
    return 2;
  }
  const headless::Script script = headless::parseScript(text.str());
  if (script.error) {
    complain(scriptName + ":" + std::to_string(script.error->line) + ": " + script.error->message);
    return 2;
  }

  const auto dataFolder = checkBeforeStart(options, assets, fontCheck);
  if (!dataFolder) return 1;

  std::ios::sync_with_stdio(false);
  headless::HeadlessPlatform platform(
      {.assets = assets, .dataDir = dataFolder->path, .clock = options.clock}, std::cout);
  if (platform.error()) return 1;  // told on stderr
  platform.engine().images().tellUnreadable(writeStderrLine);
  for (const auto& [key, value] : settings) platform.engine().setSetting(key, value);
  game::RoboOrchardApp app(platform.engine(), options.level);
  app.initContextAttributes();
  if (!app.launchFinished()) {
    complain("the game did not start");
    return 1;
  }
  // The runner ends on its first problem; told afterwards, it is still the last line, and told
  // as the program's own like every other.
  std::ostringstream problems;
  const int status = headless::runScript(script, scriptName, platform, app, problems);
  std::istringstream lines(problems.str());
  for (std::string line; std::getline(lines, line);) complain(line);
  return status;
}

}  // namespace ro::app
