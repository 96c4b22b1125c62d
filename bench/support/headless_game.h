// The game as `robo-orchard --headless --level N` runs it, inside a benchmark: the real engine,
// scenes and store file (in a scratch folder of its own), with the trace counted and dropped.
#pragma once

#include <filesystem>
#include <memory>
#include <ostream>
#include <string_view>

#include "app/robo_orchard_app.h"
#include "level/level_layer.h"
#include "ro/file_store.h"
#include "ro/headless/headless_platform.h"
#include "scratch_dir.h"
#include "trace_sink.h"

namespace ro::bench {

class HeadlessGame {
 public:
  // Level 0 starts at the loading screen, as the game does without --level.
  explicit HeadlessGame(int level, FileStoreOptions store = {.synchronous = true});
  ~HeadlessGame();
  HeadlessGame(const HeadlessGame&) = delete;
  HeadlessGame& operator=(const HeadlessGame&) = delete;

  Engine& engine() { return platform_->engine(); }
  Stage& stage() { return engine().stage(); }
  headless::HeadlessPlatform& platform() { return *platform_; }
  game::RoboOrchardApp& app() { return *app_; }
  const TraceSink& trace() const { return sink_; }
  const std::filesystem::path& dataDir() const { return dir_.path(); }

  // Runs runner-script text through the headless runner; a bad script throws.
  void run(std::string_view script);
  void ticks(std::int64_t n);
  // The level layer of the running scene; throws when a level is not on stage.
  game::LevelLayer& layer();

 private:
  ScratchDir dir_;
  TraceSink sink_;
  std::ostream out_;
  std::unique_ptr<headless::HeadlessPlatform> platform_;
  std::unique_ptr<game::RoboOrchardApp> app_;
};

}  // namespace ro::bench
