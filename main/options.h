// The command line of robo-orchard, read into one record before anything else happens.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace ro::app {

struct Options {
  bool headless = false;
  std::filesystem::path script;  // headless only
  std::optional<std::filesystem::path> dataDir;
  std::optional<std::filesystem::path> assets;
  bool fullscreen = false;            // window only
  int level = 0;                      // 0: the loading screen; 1 … 10: that level
  std::optional<std::int64_t> clock;  // headless only
  std::optional<std::string> leaderboardId;
  std::optional<std::filesystem::path> settings;
  bool checkCourses = false;                    // prove every level can be cleared, then exit
  std::filesystem::path out = "course-check";   // where --check-courses writes its scripts
  std::optional<std::filesystem::path> replay;  // a recorded run to play back
};

// The options, or the exit status to leave with at once: 0 after --help or --version, 2 after
// a bad option, which is told on stderr in one line naming it.
std::variant<Options, int> parseOptions(int argc, char** argv);

}  // namespace ro::app
