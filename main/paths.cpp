#include "paths.h"

#include <SDL2/SDL.h>

#include <memory>

namespace ro::app {

namespace {
std::filesystem::path executableDir() {
  std::unique_ptr<char, decltype(&SDL_free)> base(SDL_GetBasePath(), SDL_free);
  if (base) return base.get();
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
}
}  // namespace

std::filesystem::path defaultAssetDir() {
  const std::filesystem::path exe = executableDir();
  for (const auto& candidate : {exe / "assets", exe / ".." / "share" / "robo-orchard" / "assets"}) {
    std::error_code ec;
    if (std::filesystem::is_directory(candidate, ec)) return candidate.lexically_normal();
  }
  return RO_ASSET_DIR;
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
  std::filesystem::create_directories(*given, ec);
  if (ec || !std::filesystem::is_directory(*given)) {
    error = "--data-dir: cannot use " + given->string() + " as the data folder" +
            (ec ? ": " + ec.message() : std::string(": not a folder"));
    return std::nullopt;
  }
  return *given;
}

}  // namespace ro::app
