// Where the game's files are found and its progress is kept when the command line says nothing.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace ro::app {

// The game's files are always found the same way from the executable's own folder (its real
// location, links resolved), whatever the prefix: "<prefix>/bin/robo-orchard" reads
// "<prefix>/share/robo-orchard", and the build tree links that folder to the source's assets.
// No path of the machine that built it is kept in the binary.
inline constexpr const char* kAssetDirFromExecutable = "../share/robo-orchard";
// Nothing, with the reason in `error`, when the executable's folder cannot be known.
std::optional<std::filesystem::path> defaultAssetDir(std::string& error);

// The per-user data folder as a player reads it: "~/.local/share/RoboOrchard/robo-orchard/"
// ($XDG_DATA_HOME for ~/.local/share when it is set to an absolute path).
inline constexpr const char* kDataOrganisation = "RoboOrchard";
inline constexpr const char* kDataApplication = "robo-orchard";
std::string defaultDataDirText();

// The given folder or the per-user folder, made if missing. Nothing, and the reason in `error`,
// when it cannot be made.
std::optional<std::filesystem::path> prepareDataDir(
    const std::optional<std::filesystem::path>& given, std::string& error);

}  // namespace ro::app
