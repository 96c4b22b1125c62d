// The few file-system calls the store makes, behind an interface so tests can count them and
// make any of them fail. Every call follows the POSIX convention: -1 and errno on failure.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace ro {

enum class FileCall {
  kOpen,
  kRead,
  kWrite,
  kFsync,
  kClose,
  kRename,
  kUnlink,
  kMkdir,
  kFsyncDir,
  kListDir,
  kStat
};
inline constexpr int kFileCallCount = 11;

class FileOps {
 public:
  virtual ~FileOps() = default;
  virtual int open(const std::string& path, int flags, mode_t mode) = 0;
  virtual ssize_t read(int fd, void* buffer, size_t size) = 0;
  virtual ssize_t write(int fd, const void* buffer, size_t size) = 0;
  virtual int fsync(int fd) = 0;
  virtual int close(int fd) = 0;
  virtual int rename(const std::string& from, const std::string& to) = 0;
  virtual int unlink(const std::string& path) = 0;
  virtual int mkdir(const std::string& path, mode_t mode) = 0;
  // Makes the folder's entries (a rename into it) durable.
  virtual int fsyncDir(const std::string& path) = 0;
  // Names in the folder, without "." and "..".
  virtual int listDir(const std::string& path, std::vector<std::string>& names) = 0;
  // What an open descriptor is (a regular file, a folder, a pipe …) and its size.
  virtual int fstat(int fd, struct stat& info) = 0;
};

// The real file system. Stateless, so one instance serves every store and thread.
FileOps& posixFileOps();

}  // namespace ro
