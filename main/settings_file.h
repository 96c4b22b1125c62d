// The settings file: one `key = value` a line; lines starting with '#' and blank lines are
// skipped ('#' inside a value is kept, identifiers may hold one).
// Its entries become the engine's settings (the leaderboard identifier is `leaderboard-id`).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ro::app {

using Settings = std::vector<std::pair<std::string, std::string>>;

struct SettingsFile {
  Settings entries;  // in file order; a later line for the same key wins when applied
  std::optional<std::string> error;  // "FILE:LINE: problem", or a file that cannot be read
};

SettingsFile readSettingsFile(const std::filesystem::path& file);

}  // namespace ro::app
