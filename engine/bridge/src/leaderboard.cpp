#include "ro/bridge/leaderboard.h"

#include <algorithm>
#include <tuple>

#include "ro/progress_format.h"
#include "ro/saved_file.h"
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

// The boards as the file keeps them, whatever the order of the lines: each id's ten best
// distinct totals, each with the earliest date it was reached. One sort and one pass, where
// inserting line by line took minutes for a file of many boards.
std::vector<LeaderboardEntry> bestOfEachBoard(std::vector<LeaderboardEntry> entries) {
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return std::tie(a.id, b.score, a.date) < std::tie(b.id, a.score, b.date);
  });
  std::vector<LeaderboardEntry> boards;
  std::size_t onBoard = 0;
  for (LeaderboardEntry& entry : entries) {
    if (boards.empty() || boards.back().id != entry.id) {
      onBoard = 0;
    } else if (boards.back().score == entry.score || onBoard == kLeaderboardSize) {
      continue;  // a repeat, reached later; or below the board's tenth
    }
    ++onBoard;
    boards.push_back(std::move(entry));
  }
  return boards;
}

}  // namespace

Leaderboard::Leaderboard(std::filesystem::path dataDir, LeaderboardOptions options)
    : file_(dataDir / kLeaderboardFileName),
      ops_(options.ops != nullptr ? *options.ops : posixFileOps()),
      sink_(options.sink ? std::move(options.sink) : MessageSink(writeStderrLine)),
      now_(options.now ? std::move(options.now) : [] { return std::time(nullptr); }) {
  const OpenedSavedFile opened =
      openSavedFile(ops_, file_, kLeaderboardFileMaxBytes,
                    [&](std::string_view text) -> std::optional<std::string> {
                      ParsedLeaderboard parsed = parseLeaderboard(text);
                      entries_ = bestOfEachBoard(std::move(parsed.entries));
                      if (parsed.badLineCount == 0) return std::nullopt;
                      return "had " + plural(parsed.badLineCount, "bad line", "bad lines") +
                             " (line " + std::to_string(parsed.firstBadLine) + ": \"" +
                             printableLine(parsed.firstBadText) + "\")";
                    });
  if (!opened.problem.empty()) {
    sink_("leaderboard file " + file_.string() + " " + opened.problem + "; " +
          (opened.leaveAlone ? "" : "kept " + plural(entries_.size(), "score", "scores") + "; ") +
          opened.fate);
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
  // A damaged file has just been moved aside: its good lines are written back at once.
  saver_ = std::make_unique<FileSaver>(file_, formatLeaderboard(entries_), !opened.keptAside,
                                       std::move(report),
                                       FileSaverOptions{.synchronous = options.synchronous,
                                                        .ops = &ops_,
                                                        .retry = options.retry,
                                                        .finishWait = options.finishWait});
  if (opened.leaveAlone) saver_->leaveFileAlone(*opened.leaveAlone);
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

// Repeats keep their earliest date, a board keeps its best ten (as bestOfEachBoard does for a
// whole file).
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
