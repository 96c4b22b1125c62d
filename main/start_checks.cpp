#include "start_checks.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "modes.h"
#include "paths.h"
#include "ro/sdl/asset_check.h"
#include "ro/sdl/sdl_context.h"

namespace ro::app {

namespace {

// Every image decoded up front (on several threads), so a file that only looks right is caught
// before the window opens rather than drawn as nothing; the check reads the results in the
// manifest's order, so the line told is the one a check in order would tell. The game's own
// window does the same while it opens the display (window_mode.cpp).
class Decodes {
 public:
  Decodes(std::span<const game::AssetEntry> manifest, const std::filesystem::path& root) {
    std::vector<sdl::ImageToCheck> images;
    for (const auto& entry : manifest) {
      if (entry.kind == game::AssetKind::Image) images.push_back({entry.path, entry.size});
    }
    const auto results = sdl::checkImages(root, images);
    for (std::size_t i = 0; i < images.size(); ++i) {
      images_.emplace(images[i].path, results[i].problem);
    }
  }

  std::optional<std::string> operator()(const std::filesystem::path& root,
                                        const game::AssetEntry& entry) const {
    switch (entry.kind) {
      case game::AssetKind::Image:
        return images_.at(entry.path);
      case game::AssetKind::Font:
        return sdl::checkFont(root, entry.path);
      case game::AssetKind::Sound:
        break;
    }
    return std::nullopt;
  }

 private:
  std::map<std::string_view, std::optional<std::string>> images_;
};
}  // namespace

DeepCheck fontCheck() {
  return DeepCheck([](const std::filesystem::path& root,
                      const game::AssetEntry& entry) -> std::optional<std::string> {
    if (entry.kind != game::AssetKind::Font) return std::nullopt;
    return sdl::checkFont(root, entry.path);
  });
}

DeepCheck decodingCheck(const std::filesystem::path& assets) {
  return DeepCheck(Decodes(game::assetManifest(), assets));
}

bool checkAssetsBeforeStart(const std::filesystem::path& assets,
                            const std::function<DeepCheck()>& deepCheck) {
  // Decoders only: the check comes before any device is opened.
  sdl::SdlContext decoders;
  if (!decoders.ok()) return false;  // its line is on stderr
  if (auto problem = checkAssets(game::assetManifest(), assets, deepCheck())) {
    complain(*problem);
    return false;
  }
  return true;
}

std::optional<DataFolder> checkBeforeStart(const Options& options,
                                           const std::filesystem::path& assets,
                                           const std::function<DeepCheck()>& deepCheck) {
  if (!checkAssetsBeforeStart(assets, deepCheck)) return std::nullopt;
  std::string error;
  auto dataDir = prepareDataDir(options.dataDir, error);
  if (!dataDir) {
    complain(error);
    return std::nullopt;
  }
  return claimDataFolder(*dataDir);
}

std::optional<DataFolder> claimDataFolder(
    const std::filesystem::path& dir,
    const std::function<void(const std::string&)>& alsoTellTaken) {
  // Two games on one folder would each save over the other's progress.
  DataFolderLock lock(dir);
  if (lock.takenByAnother()) {
    const std::string line =
        "the data folder " + dir.string() + " is in use by another Robo Orchard" +
        (lock.holder() ? " (process " + std::to_string(*lock.holder()) + ")" : std::string()) +
        "; close that game first, or start this one with another --data-dir";
    complain(line);
    if (alsoTellTaken) alsoTellTaken(line);
    return std::nullopt;
  }
  if (!lock.problem().empty()) {
    complain(lock.problem() + "; a second game started on this data folder would not be stopped");
  }
  return DataFolder{dir, std::move(lock)};
}

}  // namespace ro::app
