// One soak run: a level played headless through the real scenes for a number of ticks, with
// seeded random touches, back keys and trips to the background.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace soak {

struct SoakOptions {
  int level = 1;                // the scene the game starts in
  std::int64_t ticks = 216000;  // one simulated hour
  std::uint64_t seed = 1;
  std::filesystem::path assets;
  std::filesystem::path dataDir;  // fresh and empty
};

struct SoakReport {
  std::int64_t ticks = 0;
  std::int64_t launches = 0;      // the game ends from the main menu; it is started again
  std::int64_t maxLiveNodes = 0;  // over the whole run
  std::int64_t liveNodesAtEnd = 0;
  std::int64_t rssStartKb = 0;  // after the first tenth of the run
  std::int64_t rssEndKb = 0;
  std::int64_t scenes = 0;  // scene changes seen
  std::int64_t clears = 0;  // levels cleared (LV<n>CLEAR written 1)
  std::optional<std::string> failure;
};

SoakReport runSoak(const SoakOptions& options);

}  // namespace soak
