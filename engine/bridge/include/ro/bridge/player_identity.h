// Who this player is to the shared leaderboard on the desktop: the player's record
// (ro/bridge/player_record.h) kept in "player.txt" in the data folder, readable by the user
// alone. The id is what the board credits the player's runs to, so it is never replaced without
// a word: a file that cannot be used is kept aside ("player.txt.bad-N", the old secret still in
// it) with one line that says how to get the old id back, and a run goes to the server only once
// the id it carries is on the disk, so a crash cannot leave runs credited to an id that the next
// start no longer knows.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "ro/bridge/player_record.h"
#include "ro/file_ops.h"
#include "ro/file_saver.h"
#include "ro/file_store.h"

namespace ro::bridge {

struct PlayerFileOptions {
  FileOps* ops = nullptr;            // null: the real file system
  MessageSink sink = {};             // empty: writeStderrLine
  std::function<void()> saved = {};  // the identity made this session reached the disk
  bool synchronous = false;          // save inside the constructor, for tests and tools
  RetryPolicy retry = {};
};

class PlayerFile {
 public:
  // Reads "player.txt", or makes an identity and saves it (durably, on a writer of its own,
  // tried again until it goes through).
  PlayerFile(const std::filesystem::path& dataDir, PlayerFileOptions options = {});
  // finishSaving().
  ~PlayerFile();
  PlayerFile(const PlayerFile&) = delete;
  PlayerFile& operator=(const PlayerFile&) = delete;

  // Nothing when no random bytes could be had, or "player.txt" can be neither used nor kept
  // aside (then the leaderboard is off this session; told on the sink).
  const std::optional<PlayerIdentity>& identity() const { return identity_; }
  // The identity is on the disk: runs may go out under it.
  bool onDisk() const;
  // The end: the save of a new identity is tried once more; one line if it still failed.
  void finishSaving();
  // The folder was removed and made again: the record is saved anew.
  void saveAgain();

 private:
  std::filesystem::path file_;
  MessageSink sink_;
  std::optional<PlayerIdentity> identity_;
  std::unique_ptr<FileSaver> saver_;
};

}  // namespace ro::bridge
