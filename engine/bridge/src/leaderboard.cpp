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
  } else {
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

  // Told from the writer thread in the background mode: it copies what it needs.
  auto report = [sink = sink_, dir = file_.parent_path().string()](const DurableWriteResult& r) {
    if (r.replaced) {
      sink("leaderboard was saved in " + dir + ", but not made durable: " + r.problem +
           "; a power loss now could undo the latest score");
    } else {
      sink("leaderboard could not be saved in " + dir + ": " + r.problem +
           "; the scores are kept in memory and the save is tried again");
    }
  };
  saver_ = std::make_unique<FileSaver>(file_, formatLeaderboard(entries_), true, std::move(report),
                                       FileSaverOptions{.synchronous = options.synchronous,
                                                        .ops = &ops_,
                                                        .retry = options.retry,
                                                        .finishWait = options.finishWait});
}

Leaderboard::~Leaderboard() { finishSaving(); }

void Leaderboard::finishSaving() {
  const std::optional<UnsavedContent> unsaved = saver_->finish();
  if (!unsaved) return;
  // The scores that are not in the file, so that the player knows what the board forgets.
  const std::vector<LeaderboardEntry> onDisk =
      parseLeaderboard(unsaved->onDisk.value_or("")).entries;
  std::string lost;
  std::size_t named = 0;
  for (const LeaderboardEntry& entry : parseLeaderboard(unsaved->wanted).entries) {
    if (std::find(onDisk.begin(), onDisk.end(), entry) != onDisk.end()) continue;
    if (named++ == kLeaderboardSize) {
      lost += ", ...";
      break;
    }
    if (!lost.empty()) lost += ", ";
    lost += printableLine(entry.id) + " " + std::to_string(entry.score);
  }
  sink_("leaderboard could not be saved in " + file_.parent_path().string() + " before the end (" +
        unsaved->problem + ")" +
        (lost.empty() ? std::string() : "; these scores are lost: " + lost));
}

bool Leaderboard::submit(std::string_view id, int score) {
  if (!isValidLeaderboardId(id)) {
    sink_("leaderboard id \"" + printableLine(id) + "\" cannot be stored; the score " +
          std::to_string(score) + " is not kept");
    return false;
  }
  if (!insert({std::string(id), score, formatLocalDate(now_())})) {
    saver_->retryIfDue();
    return false;
  }
  saver_->save(formatLeaderboard(entries_));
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

}  // namespace ro::bridge
