// The settings file: one `key = value` a line; lines starting with '#' and blank lines are
// skipped ('#' inside a value is kept, identifiers may hold one). Every key must be one the game
// reads, so that a misspelt key is told rather than silently left at its default, and every
// value one it can use. Its entries become the engine's settings (the leaderboard identifier
// is `leaderboard-id`).
#pragma once

#include <filesystem>
#include <functional>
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

// What is wrong with a value of a known key, told after the key ("leaderboard-id 'x' is …");
// nothing when it can be used.
using SettingCheck =
    std::function<std::optional<std::string>(std::string_view key, std::string_view value)>;

// Only a regular file is read: a FIFO or a device would block the start or never end.
SettingsFile readSettingsFile(const std::filesystem::path& file,
                              std::span<const std::string_view> knownKeys,
                              const SettingCheck& check = {});

}  // namespace ro::app
