// File ops that hold every fsync at a gate, so a test can keep a save in the middle of its
// write for as long as it needs and know for sure that it is there. Needs ro_store's headers.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "ro/file_ops.h"

namespace ro::test {

class GatedOps final : public FileOps {
 public:
  explicit GatedOps(FileOps& inner) : inner_(inner) {}

  void hold() {
    std::lock_guard lock(mutex_);
    open_ = false;
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    changed_.notify_all();
  }
  void waitUntilHeld() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return held_ > 0; });
  }

  int fsync(int fd) override {
    {
      std::unique_lock lock(mutex_);
      ++held_;
      changed_.notify_all();
      changed_.wait(lock, [this] { return open_; });
      --held_;
    }
    return inner_.fsync(fd);
  }
  int open(const std::string& path, int flags, mode_t mode) override {
    return inner_.open(path, flags, mode);
  }
  ssize_t read(int fd, void* buffer, size_t size) override { return inner_.read(fd, buffer, size); }
  ssize_t write(int fd, const void* buffer, size_t size) override {
    return inner_.write(fd, buffer, size);
  }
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

 private:
  FileOps& inner_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = true;
  int held_ = 0;
};

}  // namespace ro::test
