// Application settings the game reads from the engine (command line or settings file), with
// the value used when a setting is not given.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "ro/engine.h"

namespace game::settings {

// The games-service leaderboard that receives the total of the best scores.
inline constexpr std::string_view kLeaderboardIdKey = "leaderboard-id";
inline constexpr std::string_view kDefaultLeaderboardId = "orchard-total-score";

// The shared online leaderboard's server, such as "https://scores.example.org"; empty (the
// default) keeps the leaderboard on this computer only.
inline constexpr std::string_view kLeaderboardUrlKey = "leaderboard-url";
// The name the shared leaderboard shows for this player; empty: one made from the player's id.
inline constexpr std::string_view kPlayerNameKey = "player-name";

// Every setting the game reads; a settings file naming any other key is a mistake.
inline constexpr std::array<std::string_view, 3> kKnownKeys = {kLeaderboardIdKey,
                                                               kLeaderboardUrlKey, kPlayerNameKey};

// The configured leaderboard, or the default when the setting is empty or absent.
inline std::string leaderboardId(const ro::Engine& engine) {
  const std::string& configured = engine.setting(kLeaderboardIdKey);
  return configured.empty() ? std::string(kDefaultLeaderboardId) : configured;
}

inline const std::string& leaderboardUrl(const ro::Engine& engine) {
  return engine.setting(kLeaderboardUrlKey);
}

inline const std::string& playerName(const ro::Engine& engine) {
  return engine.setting(kPlayerNameKey);
}

}  // namespace game::settings
