/*
 * Turns a fetched board into the rows to draw and the heading over them; without a board, the
 * heading names the local list.
 */
#include "ro/bridge/online_board.h"

#include <algorithm>

namespace ro::bridge {

namespace {
constexpr std::size_t kTopBesideNeighbourhood = 5;
}  // namespace

std::vector<std::optional<OnlineEntry>> boardRows(const OnlineBoard& board) {
  const bool youOnTop =
      std::any_of(board.top.begin(), board.top.end(), [](const auto& e) { return e.you; });
  // A player at rank 12 below a top of ten gets five top rows, the gap, then the neighbours;
  // otherwise the top is shown whole.
  const bool gap = !youOnTop && !board.around.empty();
  const std::size_t topRows =
      gap ? std::min(kTopBesideNeighbourhood, board.top.size()) : board.top.size();
  std::vector<std::optional<OnlineEntry>> rows(board.top.begin(), board.top.begin() + topRows);
  if (!gap) return rows;
  rows.emplace_back();
  for (const OnlineEntry& e : board.around) {
    // Neighbours at ranks 4 to 8 beside five top rows add only 6, 7 and 8.
    if (e.rank > static_cast<std::int64_t>(topRows)) rows.emplace_back(e);
  }
  return rows;
}

std::string boardHeading(std::string_view leaderboardId, const std::optional<OnlineBoard>& board,
                         bool serverSet) {
  const std::string id(leaderboardId);
  if (board) {
    const std::string count =
        std::to_string(board->players) + (board->players == 1 ? " player" : " players");
    return "online: " + id + " - " + count;
  }
  return (serverSet ? "offline - on this computer: " : "on this computer: ") + id;
}

}  // namespace ro::bridge
