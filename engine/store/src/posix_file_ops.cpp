#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "ro/file_ops.h"

namespace ro {
namespace {

class PosixFileOps final : public FileOps {
 public:
  int open(const std::string& path, int flags, mode_t mode) override {
    int fd;
    do {
      fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
  }

  ssize_t read(int fd, void* buffer, size_t size) override {
    ssize_t n;
    do {
      n = ::read(fd, buffer, size);
    } while (n < 0 && errno == EINTR);
    return n;
  }

  ssize_t write(int fd, const void* buffer, size_t size) override {
    ssize_t n;
    do {
      n = ::write(fd, buffer, size);
    } while (n < 0 && errno == EINTR);
    return n;
  }

  int fsync(int fd) override { return ::fsync(fd); }

  // Retrying close after EINTR could close a descriptor another thread just got.
  int close(int fd) override { return ::close(fd); }

  int rename(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str());
  }

  int unlink(const std::string& path) override { return ::unlink(path.c_str()); }

  int mkdir(const std::string& path, mode_t mode) override { return ::mkdir(path.c_str(), mode); }

  int fsyncDir(const std::string& path) override {
    const int fd = open(path, O_RDONLY | O_DIRECTORY, 0);
    if (fd < 0) return -1;
    const int result = ::fsync(fd);
    const int savedErrno = errno;
    ::close(fd);
    errno = savedErrno;
    return result;
  }

  int listDir(const std::string& path, std::vector<std::string>& names) override {
    names.clear();
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) return -1;
    for (;;) {
      errno = 0;  // readdir reports an error only through errno
      const dirent* entry = ::readdir(dir);
      if (entry == nullptr) break;
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    const int savedErrno = errno;
    ::closedir(dir);
    errno = savedErrno;
    return savedErrno == 0 ? 0 : -1;
  }

  int fstat(int fd, struct stat& info) override { return ::fstat(fd, &info); }
};

}  // namespace

FileOps& posixFileOps() {
  // Never destroyed: a writer left on a disk that stopped answering may come back to it while
  // the process is already ending.
  static PosixFileOps* const ops = new PosixFileOps;
  return *ops;
}

}  // namespace ro
