// Runs waiting to go to the shared leaderboard, one file each in "outbox/" in the data folder,
// named by a hash of the replay. An entry is written durably before anything is sent and
// removed only once the server has answered for it, so a run played offline, or during an
// outage, or just before the game was closed, is sent later; the server credits a replay once
// however often it arrives, so a resend after a lost answer counts nothing twice.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ro/file_ops.h"

namespace ro::bridge {

inline constexpr std::string_view kOutboxFolderName = "outbox";

class RunOutbox {
 public:
  // Clears what a save killed half-way left in the folder.
  RunOutbox(FileOps& ops, std::filesystem::path dataDir);

  // False (with the reason in `problem`) when the entry could not be written.
  bool add(std::string_view replay, std::string* problem = nullptr);
  // Entry names, oldest name order (the order is not the play order; nothing depends on it).
  std::vector<std::string> pending() const;
  std::optional<std::string> read(const std::string& entry) const;
  void remove(const std::string& entry);

  static std::string entryName(std::string_view replay);

 private:
  FileOps& ops_;
  std::filesystem::path folder_;
};

}  // namespace ro::bridge
