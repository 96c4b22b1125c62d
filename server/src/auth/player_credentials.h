// A player is a random id and a random secret that the game makes on first use; there is no
// password. The id is public (it names the player on the board); the secret never leaves the
// player's data folder except to prove the id, and the server keeps only its hash.
#pragma once

#include <string>
#include <string_view>

namespace server {

inline constexpr std::size_t kPlayerIdLength = 32;  // 16 random bytes, lowercase hex
inline constexpr std::size_t kSecretLength = 64;    // 32 random bytes, lowercase hex

bool isPlayerId(std::string_view text);
bool isPlayerSecret(std::string_view text);

// The stored form. A plain SHA-256 is enough: the secret is 256 random bits, not a password a
// person chose, so there is nothing to guess that a slow hash would protect.
std::string hashSecret(std::string_view secret);

// Compares in time that does not depend on where the two differ.
bool secretMatches(std::string_view secret, std::string_view storedHash);

}  // namespace server
