#include "paths.h"

#include <SDL2/SDL.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <system_error>
#include <vector>

namespace ro::app {

namespace {
std::optional<std::filesystem::path> executableDir() {
  std::unique_ptr<char, decltype(&SDL_free)> base(SDL_GetBasePath(), SDL_free);
  if (base) return std::filesystem::path(base.get());
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return std::nullopt;
  return exe.parent_path();
}

// The home folder: $HOME when it is an absolute path, else the one the user database names.
std::optional<std::filesystem::path> homeDir() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    return std::filesystem::path(found->pw_dir);
  }
  return std::nullopt;
}

// Where per-user data goes by the XDG rules: $XDG_DATA_HOME when it is set to an absolute path;
// an empty or relative one is ignored, as the rules say (SDL took it as it was, and saved to
// "/RoboOrchard/…", or relative to wherever the game was started).
std::optional<std::filesystem::path> dataHome() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') return xdg;
  const auto home = homeDir();
  if (!home) return std::nullopt;
  return *home / ".local" / "share";
}

// Each missing folder made readable by the user alone, as SDL made it.
bool makePrivateFolders(const std::filesystem::path& dir, std::string& error) {
  std::filesystem::path made;
  for (const auto& part : dir) {
    made /= part;
    if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
      error = "cannot make the data folder " + made.string() + ": " +
              std::error_code(errno, std::generic_category()).message() + " (use --data-dir)";
      return false;
    }
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    error = "the data folder " + dir.string() + " is not a folder (use --data-dir)";
    return false;
  }
  return true;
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
    const auto base = dataHome();
    if (!base) {
      error = "no per-user data folder: no home folder is known (use --data-dir)";
      return std::nullopt;
    }
    const std::filesystem::path dir = *base / kDataOrganisation / kDataApplication;
    if (!makePrivateFolders(dir, error)) return std::nullopt;
    return dir;
  }
  std::error_code ec;
  std::filesystem::create_directories(*given, ec);
  if (ec || !std::filesystem::is_directory(*given)) {
    error = "--data-dir: cannot use " + given->string() + " as the data folder" +
            (ec ? ": " + ec.message() : std::string(": not a folder"));
    return std::nullopt;
  }
  return *given;
}

}  // namespace ro::app
