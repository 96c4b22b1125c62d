// The shared leaderboard as the overlays show it, on the desktop and in the browser alike: the
// rows (the top, or the top five, a gap and this player's neighbourhood) and the line above
// them that says whose list it is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ro::bridge {

struct OnlineEntry {
  std::int64_t rank = 0;
  std::string name;
  std::int64_t total = 0;
  bool you = false;
  bool operator==(const OnlineEntry&) const = default;
};

struct OnlineBoard {
  std::vector<OnlineEntry> top;
  std::vector<OnlineEntry> around;  // empty until this player is on the board
  std::int64_t players = 0;
};

// The rows in the order shown; nothing in a row is the gap ("...") between the top and the
// player's neighbourhood, which comes only when the player is not in the top already.
std::vector<std::optional<OnlineEntry>> boardRows(const OnlineBoard& board);

// Said outright above the rows, so that nobody takes their own list for the world's:
// "online: ID - 3 players" for the shared board, "on this computer: ID" for the local list, and
// "offline - on this computer: ID" when a server is set but its board could not be had.
std::string boardHeading(std::string_view leaderboardId, const std::optional<OnlineBoard>& board,
                         bool serverSet);

}  // namespace ro::bridge
