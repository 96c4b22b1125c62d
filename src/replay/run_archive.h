// Where a level's runs are kept on the file shelf (the data folder, in the game): the last run
// and the best run of each level, as replays.
#pragma once

#include <string>
#include <string_view>

#include "replay/replay.h"
#include "ro/file_shelf.h"

namespace game {

std::string lastRunName(int level);  // "replays/level3-last.replay"
std::string bestRunName(int level);  // "replays/level3-best.replay"
// One of the names a level's best run is kept under: what the shared leaderboard is sent.
bool isBestRunName(std::string_view name);

// A higher score; at an equal score, a clear over a loss. An equal run is not better: the one
// kept first stays.
bool betterRun(const Replay& run, const Replay& kept);

// Keeps a finished run as its level's last run, and as its best when it beats the one kept, or
// when none is kept that this game can replay (damaged, or made on another course).
void keepRun(ro::FileShelf& files, const Replay& run);

}  // namespace game
