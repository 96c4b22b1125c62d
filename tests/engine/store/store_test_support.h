// Shared by the store tests: a scratch folder that cleans up after itself, whole-file helpers,
// and a message sink that remembers what it was told.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "ro/file_store.h"
#include "temp_files.h"

namespace ro::testing {

using ro::test::readFile;
using ro::test::TempDir;
using ro::test::writeFile;

// Lines the store reported; safe to fill from the writer thread.
class MessageLog {
 public:
  MessageSink sink() {
    return [this](std::string_view line) {
      std::lock_guard lock(mutex_);
      lines_.emplace_back(line);
    };
  }
  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace ro::testing
