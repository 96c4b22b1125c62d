// Whether a setting's value can be used. The same settings come from the command line and from
// the settings file; both are checked here, before anything starts, so that a value the game
// cannot use stops the start with its option or line instead of failing later in play.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ro::app {

// The problem as it follows the setting's name ("'a\x1bb' is not a usable leaderboard
// identifier …", with the value made safe to print); nothing when the value can be used or the
// key has no rule.
std::optional<std::string> settingProblem(std::string_view key, std::string_view value);

}  // namespace ro::app
