#include "ro/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <utility>

#include "path_text.h"
#include "ro/durable_file.h"

namespace ro {
namespace {

// O_NOFOLLOW: a link planted in its place cannot send the process id written below elsewhere;
// O_NONBLOCK: a named pipe in its place cannot hold the start.
constexpr int kOpenFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;

std::optional<pid_t> readHolder(int fd) {
  char text[32];
  const ssize_t n = ::pread(fd, text, sizeof text, 0);
  if (n <= 0) return std::nullopt;  // not written yet, or a lock file of another kind
  pid_t pid = 0;
  const auto [end, ec] = std::from_chars(text, text + n, pid);
  if (ec != std::errc{} || pid <= 0) return std::nullopt;
  return pid;
}

// What stands in the lock file's place, when it is not a file: nothing when it is one (or the
// open failed for a reason of its own).
std::optional<std::string> plantedThing(int openError, int fd) {
  if (fd < 0) {
    if (openError == ELOOP) return "a symbolic link";
    if (openError == EISDIR) return "a folder";
    if (openError == ENXIO) return "a socket";
    return std::nullopt;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISREG(info.st_mode)) return std::nullopt;
  if (S_ISFIFO(info.st_mode)) return "a named pipe (FIFO)";
  if (S_ISDIR(info.st_mode)) return "a folder";
  return "not a regular file";
}

}  // namespace

DataFolderLock::DataFolderLock(const std::filesystem::path& dir)
    : path_(dir / kDataFolderLockName) {
  const std::string path = path_.string();
  bool writable = true;
  int fd = -1;
  // Twice at most: once more after moving aside what stood in the file's place.
  for (int attempt = 0; attempt < 2; ++attempt) {
    writable = true;
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | kOpenFlags, 0644);
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
      // A folder this process cannot write: a lock file already there still locks read-only.
      writable = false;
      fd = ::open(path.c_str(), O_RDONLY | kOpenFlags);
      if (fd < 0 && errno == EACCES && attempt == 0) {
        // A lock file nobody may open (mode 000) turned the lock off, in a folder the game can
        // still save in: kept aside like the rest, when the folder lets it move.
        const KeptAside kept = keepFileAside(posixFileOps(), path_);
        if (kept.ok()) {
          note_ = "the lock file " + path + " could not be opened (" + errorText(EACCES) +
                  "); it is kept as " + kept.path + ", and a lock file is made in its place";
          continue;
        }
      }
      if (fd < 0 && errno != ELOOP && errno != ENXIO) return;
    }
    const int openError = errno;
    const std::optional<std::string> planted = plantedThing(openError, fd);
    if (!planted) break;
    if (fd >= 0) ::close(fd);
    fd = -1;
    if (attempt == 1 || !writable) {
      problem_ = "the lock file " + path + " is " + *planted + ", not a file";
      return;
    }
    const KeptAside kept = keepFileAside(posixFileOps(), path_);
    if (!kept.ok()) {
      problem_ = "the lock file " + path + " is " + *planted + ", which could not be kept aside (" +
                 kept.problem + ")";
      return;
    }
    note_ = "the lock file " + path + " was " + *planted + "; it is kept as " + kept.path +
            ", and a lock file is made in its place";
  }
  if (fd < 0) {
    problem_ = "cannot open the lock file " + path + ": " + errorText(errno);
    return;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) {
      taken_ = true;
      holder_ = readHolder(fd);
    } else {
      problem_ = "cannot lock " + path + ": " + errorText(errno);
    }
    ::close(fd);
    return;
  }
  fd_ = fd;
  // Only for the message a second game gives; the lock itself is the flock.
  if (writable && ::ftruncate(fd_, 0) == 0) {
    const std::string pid = std::to_string(::getpid()) + "\n";
    [[maybe_unused]] const ssize_t written = ::pwrite(fd_, pid.data(), pid.size(), 0);
  }
}

DataFolderLock::~DataFolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

DataFolderLock::DataFolderLock(DataFolderLock&& other) noexcept
    : path_(std::move(other.path_)),
      fd_(std::exchange(other.fd_, -1)),
      taken_(other.taken_),
      holder_(other.holder_),
      problem_(std::move(other.problem_)),
      note_(std::move(other.note_)) {}

DataFolderLock& DataFolderLock::operator=(DataFolderLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    path_ = std::move(other.path_);
    fd_ = std::exchange(other.fd_, -1);
    taken_ = other.taken_;
    holder_ = other.holder_;
    problem_ = std::move(other.problem_);
    note_ = std::move(other.note_);
  }
  return *this;
}

bool DataFolderLock::stillHeld() const {
  if (fd_ < 0) return false;
  struct stat atPath {};
  struct stat held {};
  if (::lstat(path_.c_str(), &atPath) != 0 || ::fstat(fd_, &held) != 0) return false;
  return atPath.st_dev == held.st_dev && atPath.st_ino == held.st_ino;
}

}  // namespace ro
