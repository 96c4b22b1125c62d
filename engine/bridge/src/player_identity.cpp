#include "ro/bridge/player_identity.h"

#include <sys/random.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>

#include "ro/durable_file.h"

namespace ro::bridge {

namespace {

std::optional<std::string> randomHex(std::size_t bytes) {
  std::array<unsigned char, 64> buffer{};
  if (bytes > buffer.size()) return std::nullopt;
  std::size_t got = 0;
  while (got < bytes) {
    const ssize_t n = ::getrandom(buffer.data() + got, bytes - got, 0);
    if (n <= 0) return std::nullopt;
    got += static_cast<std::size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (std::size_t i = 0; i < bytes; ++i) {
    hex += kHex[buffer[i] >> 4];
    hex += kHex[buffer[i] & 0xf];
  }
  return hex;
}

bool isLowerHex(std::string_view text, std::size_t length) {
  return text.size() == length && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// "id=…\nsecret=…\n"
std::optional<PlayerIdentity> parse(std::string_view text) {
  PlayerIdentity identity;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    if (line.starts_with("id=")) identity.id = line.substr(3);
    if (line.starts_with("secret=")) identity.secret = line.substr(7);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  if (!isLowerHex(identity.id, 32) || !isLowerHex(identity.secret, 64)) return std::nullopt;
  return identity;
}

}  // namespace

std::optional<PlayerIdentity> loadOrCreateIdentity(FileOps& ops,
                                                   const std::filesystem::path& dataDir) {
  const std::filesystem::path file = dataDir / kPlayerFileName;
  const FileReadResult read = readWholeFile(ops, file);
  if (read.ok()) {
    if (auto identity = parse(read.bytes)) return identity;
  }
  auto id = randomHex(16);
  auto secret = randomHex(32);
  if (!id || !secret) return std::nullopt;
  PlayerIdentity identity{*id, *secret};
  removeStaleTempFiles(ops, file);
  const DurableWriteResult written =
      writeFileDurably(ops, file, "id=" + identity.id + "\nsecret=" + identity.secret + "\n");
  // The secret is for this user alone, whatever the data folder allows others (the store's
  // files are made readable to all).
  if (written.replaced) ::chmod(file.c_str(), S_IRUSR | S_IWUSR);
  return identity;
}

bool isShowablePlayerName(std::string_view name) {
  return !name.empty() && name.size() <= 24 &&
         std::all_of(name.begin(), name.end(), [](char c) { return c >= 0x20 && c <= 0x7e; }) &&
         name.front() != ' ' && name.back() != ' ';
}

}  // namespace ro::bridge
