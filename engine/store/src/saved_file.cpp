#include "ro/saved_file.h"

#include <exception>

#include "ro/durable_file.h"

namespace ro {

namespace {

// A parser is written not to throw; should one still (a library's reader, memory running out),
// the file is damaged as far as the game can tell, and the start goes on.
std::optional<std::string> parseWithoutThrowing(const SavedFileParser& parse,
                                                std::string_view bytes) {
  try {
    return parse(bytes);
  } catch (const std::exception& e) {
    return std::string("could not be read (") + e.what() + ")";
  }
}

}  // namespace

OpenedSavedFile openSavedFile(FileOps& ops, const std::filesystem::path& file, std::size_t maxBytes,
                              const SavedFileParser& parse) {
  removeStaleTempFiles(ops, file);
  const FileReadResult read = readWholeFile(ops, file, maxBytes, Links::kRefuse);
  OpenedSavedFile opened;
  const std::string leftAlone =
      "it is left as it is, and nothing is saved this session (play goes on with what is in "
      "memory)";
  switch (read.outcome) {
    case ReadOutcome::kAbsent:
      return opened;
    case ReadOutcome::kRead:
      if (std::optional<std::string> damage = parseWithoutThrowing(parse, read.bytes)) {
        opened.problem = std::move(*damage);
        break;
      }
      return opened;
    case ReadOutcome::kUnreadable:
      opened.problem = "could not be read (" + read.problem + ")";
      break;
    case ReadOutcome::kTooLarge:
      opened.problem = read.problem;
      break;
    case ReadOutcome::kNotAFile:
      // Not something the game wrote, nor could have; it is moved aside like any other, so the
      // game can save in its place and whoever put it there still finds it.
      opened.problem = read.problem;
      break;
  }

  const KeptAside kept = keepFileAside(ops, file);
  if (kept.ok()) {
    opened.keptAside = true;
    opened.fate = "the original is kept as " + kept.path;
  } else if (read.outcome == ReadOutcome::kRead) {
    // Its good part is in memory; only its bad lines go when it is replaced.
    opened.fate = "the original could not be kept aside (" + kept.problem +
                  ") and will be replaced at the next save";
  } else {
    // Unread: replacing it could destroy what it holds (and a folder cannot be replaced).
    opened.fate = "it could not be kept aside (" + kept.problem + "), so " + leftAlone;
    opened.leaveAlone = file.string() + " " + opened.problem + " and could not be kept aside";
  }
  return opened;
}

}  // namespace ro
