/*
 * Passes file operations on to an inner FileOps, but checks the folder's lock before a rename,
 * unlink, mkdir or open for writing. When the lock file has gone or been replaced, beforeWrite()
 * locks the folder anew and the operation goes on. If that fails, this operation and later ones
 * get -1 with EBUSY, which a save reports like a disk error. Opens for reading pass unchecked.
 */
#include "ro/data_folder_guard.h"

#include <fcntl.h>

#include <cerrno>
#include <system_error>

namespace ro {

// Whether to guard is settled here: when the lock is not held at the start, writes pass unchecked.
DataFolderGuard::DataFolderGuard(std::filesystem::path dir, DataFolderLock& lock, MessageSink sink,
                                 FileOps& inner)
    : ForwardingFileOps(inner),
      dir_(std::move(dir)),
      lock_(lock),
      sink_(std::move(sink)),
      guarding_(lock.held()) {}

bool DataFolderGuard::lost() const {
  std::lock_guard guard(mutex_);
  return lost_;
}

bool DataFolderGuard::beforeWrite() {
  if (!guarding_) return true;
  bool madeAgain = false;
  {
    std::lock_guard guard(mutex_);
    if (lost_) {
      errno = EBUSY;
      return false;
    }
    // Compares device and inode, so a lock file deleted and made anew by another process does not
    // count as held.
    if (lock_.stillHeld()) return true;
    const std::string lockFile = (dir_ / kDataFolderLockName).string();
    std::error_code ignored;
    std::filesystem::create_directories(dir_, ignored);
    DataFolderLock again(dir_);
    if (!again.held()) {
      lost_ = true;
      const std::string who =
          again.takenByAnother()
              ? "another Robo Orchard" +
                    (again.holder() ? " (process " + std::to_string(*again.holder()) + ")"
                                    : std::string()) +
                    " has taken the folder since"
              : "it could not be locked again (" + again.problem() + ")";
      sink_("the lock file " + lockFile + " was removed while the game ran, and " + who +
            ": nothing more is saved there this session, so that no other game's files are "
            "written over");
      errno = EBUSY;
      return false;
    }
    lock_ = std::move(again);
    madeAgain = true;
    sink_("the lock file " + lockFile +
          " was removed while the game ran (or its folder was); the game has locked the folder "
          "again and saves what it holds there anew");
  }
  // Called after the mutex is released, because it may start saves that come back through
  // beforeWrite().
  if (madeAgain && madeAgain_) madeAgain_();
  return true;
}

int DataFolderGuard::open(const std::string& path, int flags, mode_t mode) {
  // O_CREAT and O_TRUNC can change the folder even with O_RDONLY, so they count as writing.
  const bool writes = (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0;
  if (writes && !beforeWrite()) return -1;
  return inner().open(path, flags, mode);
}

int DataFolderGuard::rename(const std::string& from, const std::string& to) {
  if (!beforeWrite()) return -1;
  return inner().rename(from, to);
}

int DataFolderGuard::unlink(const std::string& path) {
  if (!beforeWrite()) return -1;
  return inner().unlink(path);
}

int DataFolderGuard::mkdir(const std::string& path, mode_t mode) {
  if (!beforeWrite()) return -1;
  return inner().mkdir(path, mode);
}

}  // namespace ro
