// An engine without a window, sound or files, for running level scenes inside the checker: an
// in-memory store that notes the tick of every write, a file shelf in memory (where a level keeps
// its run's replay), and the engine's do-nothing services with the clock stopped at a given second.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "ro/engine.h"
#include "ro/null/memory_shelf.h"
#include "ro/null/null_services.h"

namespace course_check {

class QuietPlatform {
 public:
  QuietPlatform(const std::filesystem::path& assets, std::int64_t clockSeconds);
  ~QuietPlatform();
  QuietPlatform(const QuietPlatform&) = delete;
  QuietPlatform& operator=(const QuietPlatform&) = delete;

  ro::Engine& engine() { return *engine_; }

  // What the game stored, and the stage tick of each key's last write.
  int stored(const std::string& key) const;
  std::optional<std::int64_t> tickWritten(const std::string& key) const;
  // A file the game kept, such as a level's last-run replay.
  std::optional<std::string> kept(const std::string& name) const;

 private:
  class Store;

  ro::null::NullServices quiet_;
  std::unique_ptr<Store> store_;
  ro::null::MemoryShelf files_;
  std::unique_ptr<ro::Engine> engine_;
};

}  // namespace course_check
