// Runs waiting to go to the shared leaderboard, one file each in "outbox/" in the data folder,
// named by a hash of the replay. An entry is written durably before anything is sent (on a
// writer of its own, tried again after a failure and at the end, so a full disk that recovers
// loses nothing), and leaves the outbox only once the server has answered for it: accepted, it
// is removed; refused, it moves to "outbox/refused/" with the server's reason
// (ro/bridge/run_refusal.h), never deleted. So a run played offline, or during an outage, or
// just before the game was closed, is sent later; the server credits a play once however often
// it arrives, so a resend after a lost answer counts nothing twice. An entry that cannot be sent
// at all (unreadable, too large, not text) is kept aside as "<entry>.bad-N" with one line.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ro/bridge/run_refusal.h"
#include "ro/file_ops.h"
#include "ro/file_saver.h"
#include "ro/file_store.h"

namespace ro::bridge {

inline constexpr std::string_view kOutboxFolderName = kOutboxEntries.folder;

struct RunOutboxOptions {
  MessageSink sink = {};            // empty: writeStderrLine
  std::function<void()> kept = {};  // an added run reached the disk (from its writer)
  bool synchronous = false;         // write inside add(), for tests and tools
  RetryPolicy retry = {};
  std::chrono::milliseconds finishWait{3000};
};

class RunOutbox {
 public:
  // Makes the folders ready (ro/kept_folder.h): what a save killed half-way left is cleared,
  // and what is not a file is kept aside.
  RunOutbox(FileOps& ops, std::filesystem::path dataDir, RunOutboxOptions options = {});
  // finishSaving().
  ~RunOutbox();
  RunOutbox(const RunOutbox&) = delete;
  RunOutbox& operator=(const RunOutbox&) = delete;

  // Keeps the run; returns at once unless synchronous.
  void add(std::string_view replay);
  // Entries on the disk, in name order (not the play order; nothing depends on it), without
  // those that could not be moved out of it this session.
  std::vector<std::string> pending() const;
  // The entry's run, ready to send. Nothing when it is gone, or cannot be sent: then it is kept
  // aside, told in one line.
  std::optional<std::string> read(const std::string& entry);
  // The server took it.
  void sent(const std::string& entry);
  // The server refused it: kept in "outbox/refused/" with the reason, and told in one line.
  void refused(const std::string& entry, const RunRefusal& refusal);
  // The end: every add's last try (a bounded wait for one in flight), and one line for each run
  // that could still not be kept. Later adds are not kept.
  void finishSaving();
  // The folder was removed and made again: the runs added this session are kept anew.
  void saveAgain();
  // Runs added and not yet on the disk.
  std::size_t unsaved() const;

  static std::string entryName(std::string_view replay);

 private:
  void skipThisSession(const std::string& entry);

  FileOps& ops_;
  std::filesystem::path dataDir_;
  std::filesystem::path folder_;
  RunOutboxOptions options_;
  bool refusedUsable_ = true;
  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<FileSaver>> savers_;
  std::set<std::string> skipped_;  // could not be moved out: not sent again this session
  std::atomic<std::size_t> unsaved_{0};
  bool finished_ = false;
};

}  // namespace ro::bridge
