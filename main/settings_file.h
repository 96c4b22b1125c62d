// The settings file (`--settings FILE`): the settings text of ro/settings_text.h in a regular
// file.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ro/settings_text.h"

namespace ro::app {

using Settings = ro::Settings;
using SettingCheck = ro::SettingCheck;

struct SettingsFile {
  Settings entries;  // in file order; a later line for the same key wins when applied
  std::optional<std::string> error;  // "FILE:LINE: problem", or a file that cannot be read
};

// Only a regular file is read: a FIFO or a device would block the start or never end.
SettingsFile readSettingsFile(const std::filesystem::path& file,
                              std::span<const std::string_view> knownKeys,
                              const SettingCheck& check = {});

}  // namespace ro::app
