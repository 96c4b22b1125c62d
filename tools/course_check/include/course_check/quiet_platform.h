// An engine without a window, sound or files, for running level scenes inside the checker: an
// in-memory store that notes the tick of every write, and the engine's do-nothing services with
// the clock stopped at a given second.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "ro/engine.h"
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

 private:
  class Store;

  ro::null::NullServices quiet_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<ro::Engine> engine_;
};

}  // namespace course_check
