// Opening a kept file (ro/kept_files.h: the progress, the leaderboard, the player's record …)
// the one careful way: leftovers of killed saves are cleared, the file is read without ever
// blocking, without following a link and only up to a size, and whatever is damaged,
// unreadable, too large or not a file at all (a folder, a named pipe, a link) is kept aside under
// a new name rather than overwritten. What can neither be used nor kept aside (an unreadable
// file that will not move) is left exactly as it is, and nothing is saved in its place.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ro/file_ops.h"

namespace ro {

struct OpenedSavedFile {
  // Empty when all was well. Otherwise the middle of the owner's one line: what was wrong
  // ("had 2 bad lines (line 3: \"x\")", "could not be read (Permission denied)", "is a folder,
  // not a file") …
  std::string problem;
  // … and what became of the file ("the original is kept as DIR/progress.txt.bad-1", "it is
  // left as it is, and nothing is saved this session …").
  std::string fate;
  // The file was moved aside: what the owner kept of it must be written anew, at once.
  bool keptAside = false;
  // Nothing may replace what is there; for FileSaver::leaveFileAlone, naming it.
  std::optional<std::string> leaveAlone;
};

// Takes the bytes of a file that could be read, keeps what is good in them, and returns what
// was wrong (one phrase such as "had 2 bad lines (…)"), or nothing when all of it was good.
using SavedFileParser = std::function<std::optional<std::string>(std::string_view bytes)>;

OpenedSavedFile openSavedFile(FileOps& ops, const std::filesystem::path& file, std::size_t maxBytes,
                              const SavedFileParser& parse);

}  // namespace ro
