// The settings text: one `key = value` a line; lines starting with '#' and blank lines are
// skipped ('#' inside a value is kept, identifiers may hold one). Every key must be one the game
// reads, so that a misspelt key is told rather than silently left at its default, and every
// value one it can use. The desktop reads it from its `--settings` file, the browser from the
// site's settings.txt; its entries become the engine's settings.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ro {

using Settings = std::vector<std::pair<std::string, std::string>>;

struct SettingsText {
  Settings entries;  // in text order; a later line for the same key wins when applied
  std::optional<std::string> error;  // "SOURCE:LINE: problem"; then no entries at all
};

// What is wrong with a value of a known key, told after the key ("leaderboard-id 'x' is …");
// nothing when it can be used.
using SettingCheck =
    std::function<std::optional<std::string>(std::string_view key, std::string_view value)>;

// `source` names the text in its problems (the file's name).
SettingsText parseSettingsText(std::string_view text, std::string_view source,
                               std::span<const std::string_view> knownKeys,
                               const SettingCheck& check = {});

}  // namespace ro
