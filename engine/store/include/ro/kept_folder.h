// A folder of kept files under the data folder ("replays", "outbox", "outbox/refused"), made
// ready before the game writes into it: it must be a folder of its own, not a link to another
// one that saves would go through, and hold only files. Whatever else is found (a link or a file
// in the folder's place, a folder, pipe or link in a file's) is kept aside as "<name>.bad-N"
// with one line each, and what a killed save left is cleared.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "ro/file_ops.h"

namespace ro {

// False when the folder cannot be used (a link or a file stands in its place and could not be
// moved aside): nothing may be written into it this session. Told on `tell`.
bool prepareKeptFolder(FileOps& ops, const std::filesystem::path& dataDir, std::string_view folder,
                       const std::function<void(std::string_view line)>& tell);

}  // namespace ro
