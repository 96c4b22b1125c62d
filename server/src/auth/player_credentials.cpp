#include "auth/player_credentials.h"

#include <openssl/crypto.h>

#include <algorithm>

#include "auth/sha256.h"

namespace server {

namespace {
bool isLowerHex(std::string_view text, std::size_t length) {
  return text.size() == length && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}
}  // namespace

bool isPlayerId(std::string_view text) { return isLowerHex(text, kPlayerIdLength); }
bool isPlayerSecret(std::string_view text) { return isLowerHex(text, kSecretLength); }

std::string hashSecret(std::string_view secret) { return sha256Hex(secret); }

bool secretMatches(std::string_view secret, std::string_view storedHash) {
  const std::string hash = hashSecret(secret);
  return hash.size() == storedHash.size() &&
         CRYPTO_memcmp(hash.data(), storedHash.data(), hash.size()) == 0;
}

}  // namespace server
