// The settings file: one `key = value` a line; lines starting with '#' and blank lines are
// skipped ('#' inside a value is kept, identifiers may hold one). Every key must be one the game
// reads, so that a misspelt key is told rather than silently left at its default.
// Its entries become the engine's settings (the leaderboard identifier is `leaderboard-id`).
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ro::app {

using Settings = std::vector<std::pair<std::string, std::string>>;

struct SettingsFile {
  Settings entries;  // in file order; a later line for the same key wins when applied
  std::optional<std::string> error;  // "FILE:LINE: problem", or a file that cannot be read
};

SettingsFile readSettingsFile(const std::filesystem::path& file,
                              std::span<const std::string_view> knownKeys);

}  // namespace ro::app
