#include "start_checks.h"

#include <string>

#include "modes.h"
#include "paths.h"
#include "ro/sdl/sdl_context.h"

namespace ro::app {

std::optional<std::filesystem::path> checkBeforeStart(const Options& options,
                                                      const std::filesystem::path& assets,
                                                      const std::function<DeepCheck()>& deepCheck) {
  {
    // Decoders only: the check comes before any device is opened.
    sdl::SdlContext decoders;
    if (!decoders.ok()) return std::nullopt;  // its line is on stderr
    if (auto problem = checkAssets(game::assetManifest(), assets, deepCheck())) {
      complain(*problem);
      return std::nullopt;
    }
  }
  std::string error;
  auto dataDir = prepareDataDir(options.dataDir, error);
  if (!dataDir) complain(error);
  return dataDir;
}

}  // namespace ro::app
