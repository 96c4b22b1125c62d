// Reads the progress file when a store opens: clears away temporary files a killed save left,
// parses what is there and keeps a damaged file aside under a new name.
#pragma once

#include <string>

#include "ro/file_ops.h"
#include "ro/progress_format.h"

namespace ro {

struct LoadResult {
  ProgressValues values;
  std::string message;     // one line for the user when something was wrong; empty otherwise
  bool keptAside = false;  // the damaged file was moved away; `values` must be written anew
};

LoadResult loadProgress(FileOps& ops, const std::string& dir, const std::string& fileName);

}  // namespace ro
