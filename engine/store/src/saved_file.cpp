#include "ro/saved_file.h"

#include "ro/durable_file.h"

namespace ro {

OpenedSavedFile openSavedFile(FileOps& ops, const std::filesystem::path& file, std::size_t maxBytes,
                              const SavedFileParser& parse) {
  removeStaleTempFiles(ops, file);
  const FileReadResult read = readWholeFile(ops, file, maxBytes);
  OpenedSavedFile opened;
  const std::string leftAlone =
      "it is left as it is, and nothing is saved this session (play goes on with what is in "
      "memory)";
  switch (read.outcome) {
    case ReadOutcome::kAbsent:
      return opened;
    case ReadOutcome::kRead:
      if (std::optional<std::string> damage = parse(read.bytes)) {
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
      // Not something the game wrote, nor could have: it is not moved either.
      opened.problem = read.problem;
      opened.fate = leftAlone;
      opened.leaveAlone = file.string() + " " + read.problem;
      return opened;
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
    // Unread: replacing it could destroy what it holds.
    opened.fate = "it could not be kept aside (" + kept.problem + "), so " + leftAlone;
    opened.leaveAlone = file.string() + " " + opened.problem + " and could not be kept aside";
  }
  return opened;
}

}  // namespace ro
