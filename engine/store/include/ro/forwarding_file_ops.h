// File ops that pass every call to others, for the ones that change a few calls and leave the
// rest: a guard that checks before each write, a test's disk that fails some of them.
#pragma once

#include <string>
#include <vector>

#include "ro/file_ops.h"

namespace ro {

class ForwardingFileOps : public FileOps {
 public:
  explicit ForwardingFileOps(FileOps& inner = posixFileOps()) : inner_(inner) {}

  int open(const std::string& path, int flags, mode_t mode) override {
    return inner_.open(path, flags, mode);
  }
  ssize_t read(int fd, void* buffer, size_t size) override { return inner_.read(fd, buffer, size); }
  ssize_t write(int fd, const void* buffer, size_t size) override {
    return inner_.write(fd, buffer, size);
  }
  int fsync(int fd) override { return inner_.fsync(fd); }
  int close(int fd) override { return inner_.close(fd); }
  int rename(const std::string& from, const std::string& to) override {
    return inner_.rename(from, to);
  }
  int unlink(const std::string& path) override { return inner_.unlink(path); }
  int mkdir(const std::string& path, mode_t mode) override { return inner_.mkdir(path, mode); }
  int fsyncDir(const std::string& path) override { return inner_.fsyncDir(path); }
  int listDir(const std::string& path, std::vector<std::string>& names) override {
    return inner_.listDir(path, names);
  }
  int fstat(int fd, struct stat& info) override { return inner_.fstat(fd, info); }

 protected:
  FileOps& inner() { return inner_; }

 private:
  FileOps& inner_;
};

}  // namespace ro
