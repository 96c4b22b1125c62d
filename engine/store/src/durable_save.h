// Replaces a file so that a crash at any moment leaves either the old or the new content:
// a fresh temporary file in the same folder, written and synced, renamed over the old one,
// then the folder synced.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "ro/file_ops.h"

namespace ro {

enum class SaveStep {
  kDone,
  kCreateFolder,
  kCreateTemp,
  kWrite,
  kSync,
  kClose,
  kRename,
  kSyncFolder
};

struct SaveResult {
  SaveStep failedAt = SaveStep::kDone;
  int error = 0;
  bool ok() const { return failedAt == SaveStep::kDone; }
  // The rename went through, so the new content is the file even if a later step failed.
  bool replaced() const { return ok() || failedAt == SaveStep::kSyncFolder; }
};

// What the step was doing, for messages: "writing the temporary file", ...
std::string_view describe(SaveStep step);

// Temporary files are named "<fileName>.tmp-<pid>-<n>"; anything with this prefix is ours.
std::string tempFilePrefix(std::string_view fileName);
// Whether this process has made a temporary file with this number (of any file name).
bool madeTempNumber(unsigned number);

// Creates the folder (and its parents) when it is missing. Leaves no temporary file behind on
// any failure. The file is made with `mode` from the start, so a secret is never readable by
// others, not even for a moment.
SaveResult saveDurably(FileOps& ops, const std::string& dir, const std::string& fileName,
                       std::string_view text, mode_t mode = 0644);

}  // namespace ro
