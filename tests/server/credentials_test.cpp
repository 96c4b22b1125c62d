// The secret is kept only as its hash and compared whole.
#include <gtest/gtest.h>

#include "auth/player_credentials.h"
#include "auth/sha256.h"

namespace server {
namespace {

TEST(Sha256, KnownDigests) {
  EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(PlayerCredentials, TheStoredHashIsNotTheSecretAndMatchesOnlyIt) {
  const std::string secret(64, 'b');
  const std::string stored = hashSecret(secret);
  EXPECT_NE(stored, secret);
  EXPECT_TRUE(secretMatches(secret, stored));

  std::string other = secret;
  other.back() = 'c';
  EXPECT_FALSE(secretMatches(other, stored));
  EXPECT_FALSE(secretMatches(secret, stored.substr(1)));  // a damaged stored hash
  EXPECT_FALSE(secretMatches(secret, ""));
  EXPECT_FALSE(secretMatches(stored, stored));  // knowing the hash is not knowing the secret
}

}  // namespace
}  // namespace server
