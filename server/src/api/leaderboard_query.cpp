#include "api/leaderboard_query.h"

#include <charconv>

#include "auth/player_credentials.h"

namespace server {

namespace {
std::optional<int> boundedInt(const std::string& text, int lowest, int highest) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return {};
  if (value < lowest || value > highest) return {};
  return value;
}
}  // namespace

std::variant<LeaderboardQuery, ApiError> parseLeaderboardQuery(
    const std::multimap<std::string, std::string>& params) {
  LeaderboardQuery query;
  for (const auto& [name, value] : params) {
    if (params.count(name) > 1) return ApiError{400, "'" + name + "' is given twice"};
    if (name == "limit") {
      const auto limit = boundedInt(value, 1, kMaxPageSize);
      if (!limit) return ApiError{400, "'limit' must be 1 to " + std::to_string(kMaxPageSize)};
      query.limit = *limit;
    } else if (name == "offset") {
      const auto offset = boundedInt(value, 0, kMaxOffset);
      if (!offset) return ApiError{400, "'offset' must be 0 to " + std::to_string(kMaxOffset)};
      query.offset = *offset;
    } else if (name == "around") {
      if (!isPlayerId(value)) return ApiError{400, "'around' is not a player id"};
      query.around = value;
    } else {
      return ApiError{400, "unknown parameter (known: limit, offset, around)"};
    }
  }
  if (query.around && query.offset != 0) {
    return ApiError{400, "'around' and 'offset' cannot be given together"};
  }
  return query;
}

}  // namespace server
