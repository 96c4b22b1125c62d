/*
 * Forwards file calls to inner_, counting each one and making chosen ones fail with a chosen
 * errno. An operation first passes through enter(), which counts it and returns the staged error,
 * if one is due; the operation then either reports that error as -1 with errno set or goes on to
 * inner_. Counts, faults and the write limit share mutex_, which is released before inner_ is
 * called, so a slow call there holds up neither staging nor counting.
 */
#include "ro/instrumented_file_ops.h"

#include <algorithm>
#include <cerrno>
#include <numeric>

namespace ro {

// The stored number is how many matching calls still pass: nth 3 stores 2, so two calls go through
// and the third fails. Raising nth to at least 1 keeps the result from going negative, which would
// mean a permanent fault.
void InstrumentedFileOps::failNext(FileCall call, int error, int nth) {
  std::lock_guard lock(mutex_);
  faults_.push_back({call, error, std::max(nth, 1) - 1});
}

void InstrumentedFileOps::failAlways(FileCall call, int error) {
  std::lock_guard lock(mutex_);
  // A negative count is not counted down in enter(), so this fault stays until clearFaults().
  faults_.push_back({call, error, -1});
}

void InstrumentedFileOps::clearFaults() {
  std::lock_guard lock(mutex_);
  faults_.clear();
}

void InstrumentedFileOps::limitWriteChunk(size_t bytes) {
  std::lock_guard lock(mutex_);
  writeChunk_ = bytes;
}

int InstrumentedFileOps::count(FileCall call) const {
  std::lock_guard lock(mutex_);
  return counts_[static_cast<size_t>(call)];
}

int InstrumentedFileOps::totalCount() const {
  std::lock_guard lock(mutex_);
  return std::accumulate(counts_.begin(), counts_.end(), 0);
}

void InstrumentedFileOps::resetCounts() {
  std::lock_guard lock(mutex_);
  counts_.fill(0);
}

std::optional<int> InstrumentedFileOps::enter(FileCall call) {
  std::lock_guard lock(mutex_);
  // Counted before the faults are looked at, so count() includes calls that were made to fail.
  ++counts_[static_cast<size_t>(call)];
  // Each staged fault counts calls on its own; when two are due together the earlier one wins.
  std::optional<int> error;
  // The walk goes on after a match so that later faults see this call too. With faults staged for
  // the first and second write, the first write fails and lowers the other from 1 to 0, and the
  // second write then fails as well.
  for (auto it = faults_.begin(); it != faults_.end();) {
    if (it->call != call) {
      ++it;
    } else if (it->remaining < 0) {
      if (!error) error = it->error;
      ++it;
    } else if (it->remaining == 0) {
      if (!error) error = it->error;
      it = faults_.erase(it);
    } else {
      --it->remaining;
      ++it;
    }
  }
  return error;
}

namespace {

template <typename Forward>
auto unlessStaged(std::optional<int> error, Forward&& forward) -> decltype(forward()) {
  // A staged call is not forwarded, so a failed open or rename leaves the disk untouched.
  if (error) {
    errno = *error;
    return -1;
  }
  return forward();
}

}  // namespace

int InstrumentedFileOps::open(const std::string& path, int flags, mode_t mode) {
  return unlessStaged(enter(FileCall::kOpen), [&] { return inner_.open(path, flags, mode); });
}

ssize_t InstrumentedFileOps::read(int fd, void* buffer, size_t size) {
  return unlessStaged(enter(FileCall::kRead), [&] { return inner_.read(fd, buffer, size); });
}

ssize_t InstrumentedFileOps::write(int fd, const void* buffer, size_t size) {
  return unlessStaged(enter(FileCall::kWrite), [&] {
    size_t chunk;
    {
      std::lock_guard lock(mutex_);
      chunk = writeChunk_;
    }
    // A limit of 0 means none. With a limit of 4, a 10-byte write passes on only 4 bytes, and the
    // caller must write the rest itself.
    return inner_.write(fd, buffer, chunk == 0 ? size : std::min(size, chunk));
  });
}

int InstrumentedFileOps::fsync(int fd) {
  return unlessStaged(enter(FileCall::kFsync), [&] { return inner_.fsync(fd); });
}

int InstrumentedFileOps::close(int fd) {
  // A failing close still releases the descriptor, as a real one does.
  if (auto error = enter(FileCall::kClose)) {
    inner_.close(fd);
    // Set after the inner close, which may change errno itself.
    errno = *error;
    return -1;
  }
  return inner_.close(fd);
}

int InstrumentedFileOps::rename(const std::string& from, const std::string& to) {
  return unlessStaged(enter(FileCall::kRename), [&] { return inner_.rename(from, to); });
}

int InstrumentedFileOps::unlink(const std::string& path) {
  return unlessStaged(enter(FileCall::kUnlink), [&] { return inner_.unlink(path); });
}

int InstrumentedFileOps::mkdir(const std::string& path, mode_t mode) {
  return unlessStaged(enter(FileCall::kMkdir), [&] { return inner_.mkdir(path, mode); });
}

int InstrumentedFileOps::fsyncDir(const std::string& path) {
  return unlessStaged(enter(FileCall::kFsyncDir), [&] { return inner_.fsyncDir(path); });
}

int InstrumentedFileOps::listDir(const std::string& path, std::vector<std::string>& names) {
  return unlessStaged(enter(FileCall::kListDir), [&] { return inner_.listDir(path, names); });
}

int InstrumentedFileOps::fstat(int fd, struct stat& info) {
  return unlessStaged(enter(FileCall::kStat), [&] { return inner_.fstat(fd, info); });
}

}  // namespace ro
