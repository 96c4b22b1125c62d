// Where the game's files are found and its progress is kept when the command line says nothing.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace ro::app {

// The first that exists: "assets" beside the executable, "../share/robo-orchard/assets" from
// it (an installed copy), then the source tree's folder this binary was built from.
std::filesystem::path defaultAssetDir();

// The per-user data folder as a player reads it: SDL's folder for these names on this desktop,
// "~/.local/share/RoboOrchard/robo-orchard/" ($XDG_DATA_HOME for ~/.local/share when set).
inline constexpr const char* kDataOrganisation = "RoboOrchard";
inline constexpr const char* kDataApplication = "robo-orchard";
std::string defaultDataDirText();

// The given folder or the per-user folder SDL names, made if missing. Nothing, and the reason
// in `error`, when it cannot be made.
std::optional<std::filesystem::path> prepareDataDir(
    const std::optional<std::filesystem::path>& given, std::string& error);

}  // namespace ro::app
