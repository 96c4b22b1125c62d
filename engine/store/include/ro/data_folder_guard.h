// The lock holds while the game runs. A data folder removed under a running game used to be made
// again by its next save, without its lock, so a second game could start on it and each then
// saved over the other. Every call that writes into the folder (a save's temporary file, its
// rename, a folder made, a file removed) now comes through here, which first makes sure the lock
// file at the folder's path is still the one this game holds. When it is not, it is told in one
// line and: if no other game has the folder, the folder and its lock are made again and
// everything the game holds is saved anew (onMadeAgain); if another game has taken it, nothing
// more is written there this session, so none of that game's files is written over.
#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "ro/data_folder_lock.h"
#include "ro/file_store.h"
#include "ro/forwarding_file_ops.h"

namespace ro {

class DataFolderGuard final : public ForwardingFileOps {
 public:
  // `lock` is the folder's, held by this game (when it is not held, there is nothing to keep
  // and every call passes). Lines go to `sink`.
  DataFolderGuard(std::filesystem::path dir, DataFolderLock& lock, MessageSink sink,
                  FileOps& inner = posixFileOps());

  // Called (from whichever thread was writing) once the folder has been made again, so that the
  // owners of the files save them anew; set before play starts.
  void onMadeAgain(std::function<void()> hook) { madeAgain_ = std::move(hook); }
  // Another game holds the folder now: every write fails.
  bool lost() const;

  int open(const std::string& path, int flags, mode_t mode) override;
  int rename(const std::string& from, const std::string& to) override;
  int unlink(const std::string& path) override;
  int mkdir(const std::string& path, mode_t mode) override;

 private:
  // True when the write may go on; false (errno set) when the folder is another game's.
  bool beforeWrite();

  const std::filesystem::path dir_;
  DataFolderLock& lock_;
  const MessageSink sink_;
  std::function<void()> madeAgain_;
  const bool guarding_;
  mutable std::mutex mutex_;
  bool lost_ = false;
};

}  // namespace ro
