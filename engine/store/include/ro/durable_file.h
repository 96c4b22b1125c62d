// Whole small files beside the progress file, read and replaced with the store's care: a
// replacement goes through a synced temporary file, a rename and a synced folder, so a crash
// leaves the old or the new bytes and no temporary file survives a failure.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "ro/file_ops.h"

namespace ro {

struct DurableWriteResult {
  // The file holds the new bytes, even if making that durable failed afterwards.
  bool replaced = false;
  // Empty when every step went through; otherwise what failed, for one message, such as
  // "No space left on device (while writing the temporary file)".
  std::string problem;
  bool ok() const { return problem.empty(); }
};

// Creates the folder when it is missing.
DurableWriteResult writeFileDurably(FileOps& ops, const std::filesystem::path& file,
                                    std::string_view bytes);

struct FileReadResult {
  std::string bytes;
  // Empty when the file was read or does not exist (an absent file reads as empty).
  std::string problem;
  bool ok() const { return problem.empty(); }
};

FileReadResult readWholeFile(FileOps& ops, const std::filesystem::path& file);

// Temporary files that a save of `file` killed half-way left behind; call before the first save.
void removeStaleTempFiles(FileOps& ops, const std::filesystem::path& file);

}  // namespace ro
