/*
 * Holds the fixed tables of kept files and folders, handed out as non-owning views.
 */
#include "ro/kept_files.h"

#include <array>

namespace ro {

std::span<const KeptFile> keptFiles() {
  static constexpr std::array kFiles = {
      kProgressFile, kLeaderboardFile, kPlayerFile,  kWindowFile,     kLastRunFiles,
      kBestRunFiles, kOutboxEntries,   kRefusedRuns, kRefusalReasons, kDataLockFile};
  return kFiles;
}

std::span<const std::string_view> keptFolders() {
  // A nested folder needs its own entry: without "outbox/refused", prepareKeptFolder would move it
  // aside when scanning "outbox".
  static constexpr std::array<std::string_view, 3> kFolders = {"replays", "outbox",
                                                               "outbox/refused"};
  return kFolders;
}

}  // namespace ro
