#include "ro/bridge/player_identity.h"

#include <sys/random.h>
#include <sys/stat.h>

#include "ro/durable_file.h"

namespace ro::bridge {

namespace {

std::optional<PlayerIdentity> randomIdentity() {
  IdentityBytes bytes{};
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::getrandom(bytes.data() + got, bytes.size() - got, 0);
    if (n <= 0) return std::nullopt;
    got += static_cast<std::size_t>(n);
  }
  return identityFrom(bytes);
}

}  // namespace

std::optional<PlayerIdentity> loadOrCreateIdentity(FileOps& ops,
                                                   const std::filesystem::path& dataDir) {
  const std::filesystem::path file = dataDir / kPlayerFileName;
  const FileReadResult read = readWholeFile(ops, file);
  if (read.ok()) {
    if (auto identity = parsePlayerRecord(read.bytes)) return identity;
  }
  const auto made = randomIdentity();
  if (!made) return std::nullopt;
  const PlayerIdentity& identity = *made;
  removeStaleTempFiles(ops, file);
  const DurableWriteResult written = writeFileDurably(ops, file, playerRecordText(identity));
  // The secret is for this user alone, whatever the data folder allows others (the store's
  // files are made readable to all).
  if (written.replaced) ::chmod(file.c_str(), S_IRUSR | S_IWUSR);
  return identity;
}

}  // namespace ro::bridge
