#include "ro/bridge/leaderboard.h"

#include <algorithm>

#include "ro/durable_file.h"
#include "ro/progress_format.h"
#include "ro/stderr_line.h"

namespace ro::bridge {
namespace {

// The file's order: boards by id, best score first within a board.
bool before(const LeaderboardEntry& a, const LeaderboardEntry& b) {
  if (a.id != b.id) return a.id < b.id;
  return a.score > b.score;
}

std::string plural(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace

Leaderboard::Leaderboard(std::filesystem::path dataDir, LeaderboardOptions options)
    : file_(dataDir / kLeaderboardFileName),
      ops_(options.ops != nullptr ? *options.ops : posixFileOps()),
      sink_(options.sink ? std::move(options.sink) : MessageSink(writeStderrLine)),
      now_(options.now ? std::move(options.now) : [] { return std::time(nullptr); }) {
  removeStaleTempFiles(ops_, file_);
  const FileReadResult read = readWholeFile(ops_, file_);
  if (!read.ok()) {
    sink_("leaderboard file " + file_.string() + " could not be read (" + read.problem +
          "); the leaderboards start empty");
    return;
  }
  ParsedLeaderboard parsed = parseLeaderboard(read.bytes);
  for (LeaderboardEntry& entry : parsed.entries) insert(std::move(entry));
  if (parsed.badLineCount > 0) {
    sink_("leaderboard file " + file_.string() + " had " +
          plural(parsed.badLineCount, "bad line", "bad lines") + " (line " +
          std::to_string(parsed.firstBadLine) + ": \"" + printableLine(parsed.firstBadText) +
          "\"); kept " + plural(entries_.size(), "score", "scores") +
          "; the bad lines are dropped at the next save");
  }
}

bool Leaderboard::submit(std::string_view id, int score) {
  if (!isValidLeaderboardId(id)) {
    sink_("leaderboard id \"" + printableLine(id) + "\" cannot be stored; the score " +
          std::to_string(score) + " is not kept");
    return false;
  }
  if (!insert({std::string(id), score, formatLocalDate(now_())})) return false;
  save();
  return true;
}

// Also normalises what a hand-edited file holds: repeats keep their earliest date, a board
// keeps its best ten.
bool Leaderboard::insert(LeaderboardEntry entry) {
  auto same = std::find_if(entries_.begin(), entries_.end(), [&](const LeaderboardEntry& e) {
    return e.id == entry.id && e.score == entry.score;
  });
  if (same != entries_.end()) {
    if (entry.date >= same->date) return false;  // the ISO form sorts as text
    same->date = std::move(entry.date);
    return true;
  }
  const auto at = std::upper_bound(entries_.begin(), entries_.end(), entry, before);
  const std::size_t rank = static_cast<std::size_t>(std::count_if(
      entries_.begin(), at, [&](const LeaderboardEntry& e) { return e.id == entry.id; }));
  if (rank >= kLeaderboardSize) return false;
  const std::string id = entry.id;
  entries_.insert(at, std::move(entry));
  // The board's eleventh, if any, falls off.
  std::size_t seen = 0;
  auto last = std::find_if(entries_.begin(), entries_.end(), [&](const LeaderboardEntry& e) {
    return e.id == id && ++seen > kLeaderboardSize;
  });
  if (last != entries_.end()) entries_.erase(last);
  return true;
}

std::vector<LeaderboardEntry> Leaderboard::best(std::string_view id) const {
  std::vector<LeaderboardEntry> board;
  for (const LeaderboardEntry& entry : entries_) {
    if (entry.id == id) board.push_back(entry);
  }
  return board;
}

void Leaderboard::save() {
  const DurableWriteResult result = writeFileDurably(ops_, file_, formatLeaderboard(entries_));
  if (result.ok()) {
    failing_ = false;
    return;
  }
  if (failing_) return;  // already told during this streak of failures
  failing_ = true;
  const std::string dir = file_.parent_path().string();
  if (result.replaced) {
    sink_("leaderboard was saved in " + dir + ", but not made durable: " + result.problem +
          "; a power loss now could undo the latest score");
  } else {
    sink_("leaderboard could not be saved in " + dir + ": " + result.problem +
          "; the scores are kept for this session");
  }
}

}  // namespace ro::bridge
