#include "ro/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <utility>

#include "path_text.h"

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

}  // namespace

DataFolderLock::DataFolderLock(const std::filesystem::path& dir) {
  const std::string path = (dir / kDataFolderLockName).string();
  bool writable = true;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | kOpenFlags, 0644);
  if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
    // A folder this process cannot write: a lock file already there still locks read-only.
    writable = false;
    fd = ::open(path.c_str(), O_RDONLY | kOpenFlags);
    if (fd < 0) return;
  }
  if (fd < 0) {
    problem_ = "cannot open the lock file " + path + ": " + errorText(errno);
    return;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    problem_ = "the lock file " + path + " is not a regular file";
    ::close(fd);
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
    : fd_(std::exchange(other.fd_, -1)),
      taken_(other.taken_),
      holder_(other.holder_),
      problem_(std::move(other.problem_)) {}

DataFolderLock& DataFolderLock::operator=(DataFolderLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    taken_ = other.taken_;
    holder_ = other.holder_;
    problem_ = std::move(other.problem_);
  }
  return *this;
}

}  // namespace ro
