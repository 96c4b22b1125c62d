/*
 * Gates the start of a run: the game's files come first, then the data folder, and a failure at
 * one step keeps the later ones from running. The problem is by then on stderr, so the caller gets
 * only false or an empty optional. On success the lock moves out inside the DataFolder, and the
 * claim is the caller's to keep.
 */
#include "start_checks.h"

#include <memory>
#include <string>

#include "image_decodes.h"
#include "modes.h"
#include "paths.h"
#include "ro/sdl/asset_check.h"
#include "ro/sdl/sdl_context.h"

namespace ro::app {

game::DeepCheck fontCheck() {
  return game::DeepCheck([](const std::filesystem::path& root,
                            const game::AssetEntry& entry) -> std::optional<std::string> {
    // Nothing means no problem, so files of other kinds pass this check unopened.
    if (entry.kind != game::AssetKind::Font) return std::nullopt;
    return sdl::checkFont(root, entry.path);
  });
}

game::DeepCheck decodingCheck(const std::filesystem::path& assets) {
  // The window's own decodes, with nothing to do meanwhile and nothing kept; the check holds them.
  auto decodes = std::make_shared<ImageDecodes>(game::assetManifest(), assets);
  decodes->runWhile(nullptr);
  // Copies of this closure share the one set of decodes, which outlives the function through the
  // captured pointer.
  return [decodes, check = decodes->check()](const std::filesystem::path& root,
                                             const game::AssetEntry& entry) {
    return check(root, entry);
  };
}

bool checkAssetsBeforeStart(const std::filesystem::path& assets,
                            const std::function<game::DeepCheck()>& deepCheck) {
  // Decoders only: the check comes before any device is opened.
  sdl::SdlContext decoders;
  if (!decoders.ok()) return false;  // its line is on stderr
  // The factory is called only here, after decoders.ok() and while decoders is still in scope.
  if (auto problem = game::checkAssets(game::assetManifest(), assets, deepCheck())) {
    complain(*problem);
    return false;
  }
  return true;
}

std::optional<DataFolder> checkBeforeStart(const Options& options,
                                           const std::filesystem::path& assets,
                                           const std::function<game::DeepCheck()>& deepCheck) {
  // A damaged file stops the start before prepareDataDir has made any folder.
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
    // With holder 4711 the line has "(process 4711)"; with none known, the parenthesis is left
    // out.
    const std::string line =
        "the data folder " + dir.string() + " is in use by another Robo Orchard" +
        (lock.holder() ? " (process " + std::to_string(*lock.holder()) + ")" : std::string()) +
        "; close that game first, or start this one with another --data-dir";
    complain(line);
    // Calling an empty std::function would throw, and the default argument is one.
    if (alsoTellTaken) alsoTellTaken(line);
    return std::nullopt;
  }
  if (!lock.note().empty()) complain(lock.note());
  // Unlike a taken folder, this does not refuse the start: the game goes on with the warning told.
  if (!lock.problem().empty()) {
    complain(lock.problem() + "; a second game started on this data folder would not be stopped");
  }
  return DataFolder{dir, std::move(lock)};
}

}  // namespace ro::app
