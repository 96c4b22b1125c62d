// Who this player is to the shared leaderboard: a random id and a random secret made on first
// use and kept in "player.txt" in the data folder. There is no password; the secret proves the
// id and is never shown, logged or sent anywhere but to the leaderboard server.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "ro/file_ops.h"

namespace ro::bridge {

inline constexpr std::string_view kPlayerFileName = "player.txt";

struct PlayerIdentity {
  std::string id;      // 32 lowercase hex digits, public: the board names the player by it
  std::string secret;  // 64 lowercase hex digits
};

// The identity in the data folder, made and saved durably when there is none (or the file is
// damaged). Nothing when no random bytes can be had; an identity that could not be saved is
// still returned, and made anew on the next start.
std::optional<PlayerIdentity> loadOrCreateIdentity(FileOps& ops,
                                                   const std::filesystem::path& dataDir);

// 1 to 24 printable ASCII characters, no space at either end: what the server shows.
bool isShowablePlayerName(std::string_view name);

}  // namespace ro::bridge
