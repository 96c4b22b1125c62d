// The checks both modes make before anything starts: every file of the game (decoded as far as
// the mode needs) and the data folder.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "asset_check.h"
#include "options.h"

namespace ro::app {

// The data folder, ready; or nothing once the problem is one line on stderr. `deepCheck` is
// made while SDL's decoders are up, since making it may already decode.
std::optional<std::filesystem::path> checkBeforeStart(const Options& options,
                                                      const std::filesystem::path& assets,
                                                      const std::function<DeepCheck()>& deepCheck);

}  // namespace ro::app
