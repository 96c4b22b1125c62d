#include "replay/run_archive.h"

#include "levels/level_table.h"
#include "replay/replay_format.h"
#include "ro/text_lines.h"

namespace game {

namespace {
std::string runName(int level, const char* which) {
  return "replays/level" + std::to_string(level) + "-" + which + ".replay";
}
}  // namespace

std::string lastRunName(int level) { return runName(level, "last"); }
std::string bestRunName(int level) { return runName(level, "best"); }

bool isBestRunName(std::string_view name) {
  for (int level = 1; level <= kLevelCount; ++level) {
    if (name == bestRunName(level)) return true;
  }
  return false;
}

bool betterRun(const Replay& run, const Replay& kept) {
  if (run.score != kept.score) return run.score > kept.score;
  return run.cleared && !kept.cleared;
}

void keepRun(ro::FileShelf& files, const Replay& run) {
  const std::string text = formatReplay(run);
  files.write(lastRunName(run.level), text);
  const std::string best = bestRunName(run.level);
  const auto keptText = files.read(best, kMaxReplayBytes);
  // As an editor may have saved it again (CRLF, a byte-order mark), it is the same run.
  const ReplayRead kept = keptText ? parseReplay(ro::withGameLineEnds(*keptText)) : ReplayRead{};
  if (keptText && !kept.replay) {
    // A best run that cannot be replayed here (damaged, of another course or version) is not
    // replaced without a word: it is kept aside, should it matter to the player.
    files.setAside(best, "is not a replay this game can play (" +
                             (kept.line > 0 ? "line " + std::to_string(kept.line) + ": " : "") +
                             kept.problem + ")");
  }
  if (!kept.replay || kept.replay->level != run.level || betterRun(run, *kept.replay)) {
    files.write(best, text);
  }
}

}  // namespace game
