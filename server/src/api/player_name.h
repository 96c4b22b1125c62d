// The display name a player chooses in the game's `player-name` setting, as the board shows it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace server {

inline constexpr std::size_t kMaxPlayerNameLength = 24;

// Nothing when the name can be shown, else why not. A name is 1 to 24 printable ASCII
// characters (the game's font has no others), neither starting nor ending with a space.
std::optional<std::string> playerNameProblem(std::string_view name);

}  // namespace server
