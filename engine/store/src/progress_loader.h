// Reads the progress file when a store opens (ro/saved_file.h): clears away temporary files a
// killed save left, parses what is there and keeps a damaged file aside under a new name.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "ro/file_ops.h"
#include "ro/progress_format.h"

namespace ro {

struct LoadResult {
  ProgressValues values;
  std::string message;     // one line for the user when something was wrong; empty otherwise
  bool keptAside = false;  // the damaged file was moved away; `values` must be written anew
  std::optional<std::string> leaveAlone;  // what is there must never be replaced, and why
};

LoadResult loadProgress(FileOps& ops, const std::filesystem::path& file, std::size_t maxBytes);

}  // namespace ro
