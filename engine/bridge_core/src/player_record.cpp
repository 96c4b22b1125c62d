/*
 * Turns random bytes into a player's id and secret, writes them as two text lines and reads them
 * back, and picks the name the leaderboard shows. The same length and digit rules that
 * identityFrom() meets by construction are checked by parsePlayerRecord(), so a written record
 * reads back as the same identity.
 */
#include "ro/bridge/player_record.h"

#include <algorithm>

#include "ro/text_lines.h"

namespace ro::bridge {

namespace {

std::string hexOf(const unsigned char* bytes, std::size_t count) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(count * 2);
  for (std::size_t i = 0; i < count; ++i) {
    hex += kHex[bytes[i] >> 4];
    hex += kHex[bytes[i] & 0xf];
  }
  return hex;
}

bool isLowerHex(std::string_view text, std::size_t length) {
  return text.size() == length && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

}  // namespace

// Bytes 0 to 15 become the 32 digits of the id and bytes 16 to 47 the 64 of the secret, so the two
// share no random byte.
PlayerIdentity identityFrom(const IdentityBytes& random) {
  return {hexOf(random.data(), 16), hexOf(random.data() + 16, 32)};
}

std::optional<PlayerIdentity> parsePlayerRecord(std::string_view text) {
  PlayerIdentity identity;
  // As an editor may save it again: CRLF, a byte-order mark, blanks after a value.
  forEachLine(text, [&](int, std::string_view line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    // Other lines are ignored, and when a key comes twice the last one counts.
    if (line.starts_with("id=")) identity.id = line.substr(3);
    if (line.starts_with("secret=")) identity.secret = line.substr(7);
  });
  // A key that never came left its string empty, which fails the length test here.
  if (!isLowerHex(identity.id, 32) || !isLowerHex(identity.secret, 64)) return std::nullopt;
  return identity;
}

std::string playerRecordText(const PlayerIdentity& identity) {
  return "id=" + identity.id + "\nsecret=" + identity.secret + "\n";
}

bool isShowablePlayerName(std::string_view name) {
  // Bytes above 0x7e fail whether char is signed or not, and the test for empty must precede
  // front() and back().
  return !name.empty() && name.size() <= 24 &&
         std::all_of(name.begin(), name.end(), [](char c) { return c >= 0x20 && c <= 0x7e; }) &&
         name.front() != ' ' && name.back() != ' ';
}

ShownName shownPlayerName(std::string_view setting, const PlayerIdentity& identity) {
  std::string fallback = "robot-" + identity.id.substr(0, 6);
  if (setting.empty()) return {std::move(fallback), std::nullopt};
  if (isShowablePlayerName(setting)) return {std::string(setting), std::nullopt};
  std::string problem =
      "player-name: not 1 to 24 printable characters without a space at either end; the "
      "leaderboard shows " +
      fallback;
  return {std::move(fallback), std::move(problem)};
}

}  // namespace ro::bridge
