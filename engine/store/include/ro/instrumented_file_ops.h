// File ops that forward to others, count every call and fail chosen calls on demand.
// Tests use it to prove a call count or to stage a failing disk; benchmarks to count syscalls.
#pragma once

#include <array>
#include <cstddef>
#include <mutex>
#include <optional>
#include <vector>

#include "ro/file_ops.h"

namespace ro {

class InstrumentedFileOps final : public FileOps {
 public:
  explicit InstrumentedFileOps(FileOps& inner = posixFileOps()) : inner_(inner) {}

  // The nth next call of this kind (1 = the very next) fails with `error`, once.
  void failNext(FileCall call, int error, int nth = 1);
  // Every call of this kind fails with `error` until clearFaults().
  void failAlways(FileCall call, int error);
  void clearFaults();
  // Writes pass at most this many bytes per call, to exercise the short-write path.
  void limitWriteChunk(size_t bytes);

  int count(FileCall call) const;
  int totalCount() const;
  void resetCounts();

  int open(const std::string& path, int flags, mode_t mode) override;
  ssize_t read(int fd, void* buffer, size_t size) override;
  ssize_t write(int fd, const void* buffer, size_t size) override;
  int fsync(int fd) override;
  int close(int fd) override;
  int rename(const std::string& from, const std::string& to) override;
  int unlink(const std::string& path) override;
  int mkdir(const std::string& path, mode_t mode) override;
  int fsyncDir(const std::string& path) override;
  int listDir(const std::string& path, std::vector<std::string>& names) override;
  int fstat(int fd, struct stat& info) override;

 private:
  struct Fault {
    FileCall call;
    int error;
    int remaining;  // calls of this kind still to pass before it fires; -1 = always
  };

  // Counts the call and returns the errno it must fail with, if any.
  std::optional<int> enter(FileCall call);

  FileOps& inner_;
  mutable std::mutex mutex_;
  std::array<int, kFileCallCount> counts_{};
  std::vector<Fault> faults_;
  size_t writeChunk_ = 0;
};

}  // namespace ro
