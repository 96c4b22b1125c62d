// The start-up check of the game's files: every asset the game names exists and is what the
// game takes it for, so a broken install is told in one line before any window opens, and a
// server that would replay runs without them refuses to start.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "app/asset_manifest.h"

namespace game {

// A check that needs a decoder (a PNG that really decodes, a font TTF opens), run on an entry
// that passed the plain checks: one line naming the file, or nothing. May be left empty.
using DeepCheck = std::function<std::optional<std::string>(const std::filesystem::path& root,
                                                           const AssetEntry& entry)>;

// The first bad entry as one line, such as
// "asset image/apple.png is missing (looked in /path/assets)". Images must be PNGs whose
// header gives the listed size, sounds RIFF/WAVE files.
std::optional<std::string> checkAssets(std::span<const AssetEntry> manifest,
                                       const std::filesystem::path& root,
                                       const DeepCheck& deep = {});

}  // namespace game
