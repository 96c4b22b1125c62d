/*
 * Works out the two folders a run depends on: the assets, placed relative to the executable, and
 * the data folder, which is the given one or SDL's per-user one. Failures come back as nullopt
 * with the reason in `error`, and printing it is left to the caller.
 */
#include "paths.h"

#include <SDL2/SDL.h>

#include <memory>

namespace ro::app {

namespace {
std::optional<std::filesystem::path> executableDir() {
  // SDL allocates this string, so SDL_free must release it. A null result falls through to the
  // /proc link.
  std::unique_ptr<char, decltype(&SDL_free)> base(SDL_GetBasePath(), SDL_free);
  if (base) return std::filesystem::path(base.get());
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return std::nullopt;
  return exe.parent_path();
}
}  // namespace

std::optional<std::filesystem::path> defaultAssetDir(std::string& error) {
  const auto exeDir = executableDir();
  if (!exeDir) {
    // A path relative to the working folder would name files the player never meant.
    error =
        "cannot tell which folder robo-orchard runs from (no /proc/self/exe), so not where "
        "its files are: give --assets DIR";
    return std::nullopt;
  }
  // Resolved as text, without touching the disk: "/opt/ro/bin" gives "/opt/ro/share/robo-orchard",
  // which may not exist.
  return (*exeDir / kAssetDirFromExecutable).lexically_normal();
}

std::string defaultDataDirText() {
  return std::string("~/.local/share/") + kDataOrganisation + "/" + kDataApplication + "/";
}

std::optional<std::filesystem::path> prepareDataDir(
    const std::optional<std::filesystem::path>& given, std::string& error) {
  if (!given) {
    std::unique_ptr<char, decltype(&SDL_free)> pref(
        SDL_GetPrefPath(kDataOrganisation, kDataApplication), SDL_free);
    if (!pref) {
      error = std::string("no per-user data folder: ") + SDL_GetError() + " (use --data-dir)";
      return std::nullopt;
    }
    return std::filesystem::path(pref.get());
  }
  std::error_code ec;
  // A folder that already exists is no error, so later runs can name the same --data-dir.
  std::filesystem::create_directories(*given, ec);
  if (ec || !std::filesystem::is_directory(*given)) {
    error = "--data-dir: cannot use " + given->string() + " as the data folder" +
            (ec ? ": " + ec.message() : std::string(": not a folder"));
    return std::nullopt;
  }
  return *given;
}

}  // namespace ro::app
