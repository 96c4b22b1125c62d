// Whole small files beside the progress file, read and replaced with the store's care: a
// replacement goes through a synced temporary file, a rename and a synced folder, so a crash
// leaves the old or the new bytes and no temporary file survives a failure.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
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

// Creates the folder when it is missing. The file gets `mode` from its first byte on.
DurableWriteResult writeFileDurably(FileOps& ops, const std::filesystem::path& file,
                                    std::string_view bytes, mode_t mode = 0644);

enum class ReadOutcome {
  kRead,
  kAbsent,      // no such file: reads as empty
  kUnreadable,  // it exists but reading failed (permissions, I/O error)
  kNotAFile,    // a folder, a named pipe, a socket, a device (or a link, when refused): unread
  kTooLarge,    // more bytes than the reader allows: not read at all
};

struct FileReadResult {
  std::string bytes;
  // Empty when the file was read or does not exist (an absent file reads as empty); otherwise
  // why not: "Permission denied", "is a folder, not a file", "is 2000000 bytes, more than …".
  std::string problem;
  ReadOutcome outcome = ReadOutcome::kRead;
  bool ok() const { return problem.empty(); }
};

// Whether a symbolic link in the file's place is read through. A file the player names (the
// settings, a replay to watch) may be a link; a file the game keeps never is: a link there was
// planted, and reading through it could show a file the game has no business with.
enum class Links { kFollow, kRefuse };

// Never waits: the file is opened without blocking and anything but a regular file is refused
// unread, so a named pipe in its place cannot hold the game. A file above `maxBytes` is refused
// before it is read, so a huge one cannot exhaust the memory.
FileReadResult readWholeFile(FileOps& ops, const std::filesystem::path& file,
                             std::size_t maxBytes = std::numeric_limits<std::size_t>::max(),
                             Links links = Links::kFollow);

struct KeptAside {
  std::string path;     // where the file now is, "<file>.bad-<n>"
  std::string problem;  // why it could not be moved; empty when it was
  bool ok() const { return problem.empty(); }
};

// Moves a damaged or unreadable file (or whatever else stands in its place: a folder, a pipe, a
// link) out of the way under the next free "<file>.bad-<n>" (a number above every kept file
// already there, so none is ever replaced), without reading it.
KeptAside keepFileAside(FileOps& ops, const std::filesystem::path& file);

// Temporary files that a killed save of `file` left behind; call before the first save. A
// temporary file of a process that is still running (another game saving into the same
// folder, another store of this process) is left to it.
void removeStaleTempFiles(FileOps& ops, const std::filesystem::path& file);
// The same for every file of the folder, for a folder of many kept files.
void removeStaleTempFilesIn(FileOps& ops, const std::filesystem::path& folder);

}  // namespace ro
