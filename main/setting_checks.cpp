#include "setting_checks.h"

#include "app/settings.h"
#include "ro/bridge/leaderboard_format.h"
#include "ro/progress_format.h"

namespace ro::app {

std::optional<std::string> settingProblem(std::string_view key, std::string_view value) {
  if (key != game::settings::kLeaderboardIdKey) return std::nullopt;
  // Empty means the game's own leaderboard; anything else must be an identifier the
  // leaderboard can keep, by the very rule it keeps scores with.
  if (value.empty() || bridge::isValidLeaderboardId(value)) return std::nullopt;
  return "'" + printableLine(value) + "' (" + std::to_string(value.size()) +
         " bytes) is not a usable leaderboard identifier: it takes at most 200 bytes and no "
         "control characters";
}

}  // namespace ro::app
