// One game at a time in a data folder. Two games on one folder each rewrote the whole progress
// file from their own memory, so one game's clears vanished under the other's next save; now the
// second finds the folder taken and stops. The lock is an advisory flock on "data.lock" in the
// folder, held as long as the object lives (the process's life, in the game) and dropped by the
// system when the process ends, however it ends.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "ro/kept_files.h"

namespace ro {

inline constexpr std::string_view kDataFolderLockName = kDataLockFile.name;

class DataFolderLock {
 public:
  // Tries once and never waits. Whatever stands in the lock file's place and is not a file (a
  // folder, a named pipe, a link, which would turn the lock off) is kept aside as
  // "data.lock.bad-N", told in note(), and a lock file is made in its place.
  explicit DataFolderLock(const std::filesystem::path& dir);
  ~DataFolderLock();
  DataFolderLock(DataFolderLock&& other) noexcept;
  DataFolderLock& operator=(DataFolderLock&& other) noexcept;
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  bool held() const { return fd_ >= 0; }
  // Another game holds the folder: this one must not use it.
  bool takenByAnother() const { return taken_; }
  // The process id that game wrote into the lock file, when it could be read.
  std::optional<pid_t> holder() const { return holder_; }
  // Why no lock could be had though no other game holds one (a file system without locks, a
  // lock file that could not be made). Empty when it is held, and when the folder cannot be
  // written at all: no game can save there, so none can undo another's saves.
  const std::string& problem() const { return problem_; }
  // What was set aside on the way to the lock, for one line; empty when nothing was.
  const std::string& note() const { return note_; }

  // The lock file at the folder's path is still the one this lock holds: false once the folder
  // or the file was removed (or replaced), when another game could take the folder unseen.
  bool stillHeld() const;

 private:
  std::filesystem::path path_;
  int fd_ = -1;
  bool taken_ = false;
  std::optional<pid_t> holder_;
  std::string problem_;
  std::string note_;
};

}  // namespace ro
