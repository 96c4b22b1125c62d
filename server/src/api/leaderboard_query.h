// The query of GET /v1/leaderboards/{id}: `limit` (1 to 100, default 10) rows from `offset`
// (0 to 10000, default 0) of the top, or, with `around=PLAYER`, the `limit` rows around that
// player (the player in the middle).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>

#include "api/api_error.h"

namespace server {

inline constexpr int kDefaultPageSize = 10;
inline constexpr int kMaxPageSize = 100;
// Deep offsets cost the database a walk of every row before them; nobody reads page 1000.
inline constexpr int kMaxOffset = 10000;

struct LeaderboardQuery {
  int limit = kDefaultPageSize;
  int offset = 0;
  std::optional<std::string> around;  // a player id
};

// Parameters other than these three are refused, so a typo is told rather than ignored.
std::variant<LeaderboardQuery, ApiError> parseLeaderboardQuery(
    const std::multimap<std::string, std::string>& params);

}  // namespace server
