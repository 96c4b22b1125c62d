// The games service's leaderboards, kept locally in "leaderboard.txt" beside the progress
// file: the best ten totals of each leaderboard identifier, each with the date it was reached.
#pragma once

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ro/bridge/leaderboard_format.h"
#include "ro/file_ops.h"
#include "ro/file_saver.h"
#include "ro/file_store.h"
#include "ro/kept_files.h"

namespace ro::bridge {

inline constexpr std::string_view kLeaderboardFileName = kLeaderboardFile.name;
inline constexpr std::size_t kLeaderboardSize = 10;
// Ten totals of a board are a few hundred bytes; a file past this size was not written by the
// game and is kept aside unread.
inline constexpr std::size_t kLeaderboardFileMaxBytes = kLeaderboardFile.maxBytes;

struct LeaderboardOptions {
  // Save inside submit() instead of on a background writer.
  bool synchronous = false;
  // Null means the real file system.
  FileOps* ops = nullptr;
  // Empty means writeStderrLine.
  MessageSink sink = {};
  // Empty means std::time.
  std::function<std::time_t()> now = {};
  // When a failed save is tried again, and how long the end waits for one in flight.
  RetryPolicy retry = {};
  std::chrono::milliseconds finishWait{3000};
};

// Opening reads the file (ro/saved_file.h): a damaged, unreadable or oversized file is kept aside
// as "leaderboard.txt.bad-N" with one message and its good lines kept; what is not a file at all
// is left alone, with nothing saved this session.
// A total already on a board adds nothing and keeps the date it was first reached; a total
// below a full board's tenth is not kept. Every change is saved at once, durably, with one
// message per streak of failed saves; the scores stay in memory either way and a failed save is
// tried again (ro/file_saver.h) until it goes through or the leaderboard finishes, which tells
// in one line what could not be written.
class Leaderboard {
 public:
  explicit Leaderboard(std::filesystem::path dataDir, LeaderboardOptions options = {});
  // finishSaving().
  ~Leaderboard();
  Leaderboard(const Leaderboard&) = delete;
  Leaderboard& operator=(const Leaderboard&) = delete;

  // True when the board changed (and a save was attempted). An id that could not be written
  // back (empty, control characters) is refused with a message.
  bool submit(std::string_view id, int score);
  // The last save, waiting a bounded time for one in flight, and one line if it could not be
  // made. Later submissions are kept in memory only. Safe to call more than once.
  void finishSaving();
  // Blocks until no save is in flight. Immediate in synchronous mode.
  void waitIdle() { saver_->waitIdle(); }
  // The folder was removed and made again: the boards are saved anew.
  void saveAgain() { saver_->saveAgain(); }

  // The board of `id`, best first.
  std::vector<LeaderboardEntry> best(std::string_view id) const;
  // Every board, grouped by id in id order, each best first: the file's order.
  const std::vector<LeaderboardEntry>& entries() const { return entries_; }
  const std::filesystem::path& filePath() const { return file_; }

 private:
  bool insert(LeaderboardEntry entry);

  std::filesystem::path file_;
  FileOps& ops_;
  MessageSink sink_;
  std::function<std::time_t()> now_;
  std::vector<LeaderboardEntry> entries_;
  std::unique_ptr<FileSaver> saver_;
};

}  // namespace ro::bridge
