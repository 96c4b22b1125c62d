// Who this player is to the shared leaderboard, as the desktop's "player.txt" and the browser's
// storage both keep it: a random id and a random secret, made on first use. There is no
// password; the secret proves the id and is never shown, logged or sent anywhere but to the
// leaderboard server.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "ro/kept_files.h"

namespace ro::bridge {

inline constexpr std::string_view kPlayerFileName = kPlayerFile.name;

struct PlayerIdentity {
  std::string id;      // 32 lowercase hex digits, public: the board names the player by it
  std::string secret;  // 64 lowercase hex digits
  bool operator==(const PlayerIdentity&) const = default;
};

// The random bytes an identity is made of: 16 for the id, 32 for the secret.
using IdentityBytes = std::array<unsigned char, 48>;
PlayerIdentity identityFrom(const IdentityBytes& random);

// "id=…\nsecret=…\n"; nothing when either is missing or not of its length and digits. Read as
// an editor may have saved it again: CRLF, a byte-order mark and blanks after a value read as
// the same identity.
std::optional<PlayerIdentity> parsePlayerRecord(std::string_view text);
std::string playerRecordText(const PlayerIdentity& identity);

// 1 to 24 printable ASCII characters, no space at either end: what the server shows.
bool isShowablePlayerName(std::string_view name);

struct ShownName {
  std::string name;
  std::optional<std::string> problem;  // the one line to tell when the setting was unshowable
};
// The `player-name` setting when it is showable; else, and when it is empty, "robot-" and the
// id's first six digits.
ShownName shownPlayerName(std::string_view setting, const PlayerIdentity& identity);

}  // namespace ro::bridge
