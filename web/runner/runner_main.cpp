// The headless runner compiled to WebAssembly and run under Node: the same scripts, the same
// trace to the last line as the desktop's `robo-orchard --headless`. It proves that the browser
// build computes the same game as the native one.
//
//   node robo-orchard-runner.js --headless --script FILE --data-dir DIR [--assets DIR]
//                               [--clock SECONDS] [--level N]
//
// No SDL here: labels are sized from the font's metrics table, the store file is the real one
// (through Node's file system), and there is no camera, so `screenshot` fails.
#include <CLI/CLI.hpp>
#include <ctime>
#include <iostream>

#include "app/robo_orchard_app.h"
#include "levels/level_table.h"
#include "ro/headless/headless_platform.h"
#include "ro/headless/script_file.h"
#include "ro/stderr_line.h"
#include "ro/text/metrics_text_measurer.h"

namespace {

class WallClock final : public ro::Clock {
 public:
  std::int64_t nowSeconds() override { return static_cast<std::int64_t>(std::time(nullptr)); }
};

struct RunnerOptions {
  bool headless = false;
  std::filesystem::path script;
  std::filesystem::path dataDir;
  std::filesystem::path assets = RO_ASSET_DIR;
  std::optional<std::int64_t> clock;
  int level = 0;
};

void complain(const std::string& line) { ro::writeStderrLine(line); }

int run(const RunnerOptions& options) {
  const std::optional<ro::headless::Script> script =
      ro::headless::readScriptFile(options.script, ro::writeStderrLine);
  if (!script) return 2;
  std::error_code ec;
  std::filesystem::create_directories(options.dataDir, ec);
  if (ec || !std::filesystem::is_directory(options.dataDir)) {
    complain("--data-dir: cannot make " + options.dataDir.string());
    return 1;
  }

  std::ios::sync_with_stdio(false);
  ro::headless::HeadlessDevices devices;
  devices.text = std::make_unique<ro::text::MetricsTextMeasurer>(options.assets);
  devices.wallClock = std::make_unique<WallClock>();
  ro::headless::HeadlessPlatform platform(
      {.assets = options.assets, .dataDir = options.dataDir, .clock = options.clock}, std::cout,
      std::move(devices));
  game::RoboOrchardApp app(platform.engine(), options.level);
  app.initContextAttributes();
  if (!app.launchFinished()) {
    complain("the game did not start");
    return 1;
  }
  return ro::headless::runScriptTelling(*script, options.script.string(), platform, app,
                                        ro::writeStderrLine);
}

}  // namespace

int main(int argc, char** argv) {
  ro::setStderrProgramName("robo-orchard");
  RunnerOptions options;
  CLI::App cli("Robo Orchard's headless runner, compiled to WebAssembly", "robo-orchard-runner");
  cli.add_flag("--headless", options.headless, "run a script without a window (the only mode)")
      ->required();
  cli.add_option("--script", options.script, "the script to run")->required();
  cli.add_option("--data-dir", options.dataDir, "where the saved progress is kept")->required();
  cli.add_option("--assets", options.assets, "the game's files");
  cli.add_option("--clock", options.clock, "the wall-clock seconds the game reads");
  cli.add_option("--level", options.level, "open this level right after start-up")
      ->check(CLI::Range(1, game::kLevelCount));
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) {
      std::cout << cli.help();
      return 0;
    }
    complain(e.what());
    return 2;
  }
  return run(options);
}
