// The checks both modes make before anything starts: every file of the game (decoded as far as
// the mode needs) and the data folder, which this game then owns until it ends.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/asset_check.h"
#include "options.h"
#include "ro/data_folder_lock.h"

namespace ro::app {

struct DataFolder {
  std::filesystem::path path;
  DataFolderLock lock;  // keep it for as long as the game runs
};

// The data folder, ready and locked for this game; or nothing once the problem is one line on
// stderr. `deepCheck` is made while SDL's decoders are up, since making it may already decode.
std::optional<DataFolder> checkBeforeStart(const Options& options,
                                           const std::filesystem::path& assets,
                                           const std::function<game::DeepCheck()>& deepCheck);

// Locks a folder that is ready for this game, before anything reads or writes in it; nothing
// when another game holds it, which is told in one line (and also to `alsoTellTaken`: the
// window shows it).
std::optional<DataFolder> claimDataFolder(
    const std::filesystem::path& dir,
    const std::function<void(const std::string&)>& alsoTellTaken = {});
// The files alone, for a run that opens no data folder (a replay); false once told on stderr.
bool checkAssetsBeforeStart(const std::filesystem::path& assets,
                            const std::function<game::DeepCheck()>& deepCheck);

// What a mode decodes up front: headless runs read only the images' headers, but labels need the
// font; a replay's window decodes every image, so a file that only looks right is caught too.
game::DeepCheck fontCheck();
game::DeepCheck decodingCheck(const std::filesystem::path& assets);

}  // namespace ro::app
