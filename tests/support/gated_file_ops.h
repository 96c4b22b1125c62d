// File ops that hold every fsync at a gate, so a test can keep a save in the middle of its
// write for as long as it needs and know for sure that it is there. Needs ro_store's headers.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "ro/forwarding_file_ops.h"

namespace ro::test {

class GatedOps final : public ForwardingFileOps {
 public:
  explicit GatedOps(FileOps& inner) : ForwardingFileOps(inner) {}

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
    return inner().fsync(fd);
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = true;
  int held_ = 0;
};

}  // namespace ro::test
