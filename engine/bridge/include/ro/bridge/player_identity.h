// Who this player is to the shared leaderboard on the desktop: the player's record
// (ro/bridge/player_record.h) kept in "player.txt" in the data folder, readable by the user
// alone.
#pragma once

#include <filesystem>
#include <optional>

#include "ro/bridge/player_record.h"
#include "ro/file_ops.h"

namespace ro::bridge {

// The identity in the data folder, made and saved durably when there is none (or the file is
// damaged). Nothing when no random bytes can be had; an identity that could not be saved is
// still returned, and made anew on the next start.
std::optional<PlayerIdentity> loadOrCreateIdentity(FileOps& ops,
                                                   const std::filesystem::path& dataDir);

}  // namespace ro::bridge
