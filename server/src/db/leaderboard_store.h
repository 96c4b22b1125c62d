// The shared leaderboard as the database keeps it: players, the runs they were credited with
// (one row per play, known by its identity and by the hash of the replay that first carried it,
// so a play is never counted twice nor credited to a second player), each player's best per
// level, and the board ordered by the sum of those bests. The server process keeps nothing of
// it in memory, so any number of processes may share one database.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection_pool.h"
#include "db/database_url.h"
#include "verify/run_verifier.h"

namespace server {

struct StoredPlayer {
  std::string id;
  std::string secretHash;
  std::string name;
};

// What the board holds after a run was recorded, or was found recorded already.
struct RecordedRun {
  bool duplicate = false;  // this play was recorded before (the answer is the same)
  std::string hash;        // of the replay it was recorded with: the run's id
  std::string playerId;    // the player credited with it
  VerifiedRun run;
  int best = 0;  // the player's best score for the run's level now
  std::int64_t total = 0;
  bool improved = false;  // this run became the level's best
};

struct BoardEntry {
  std::int64_t rank = 0;  // from 1; players with equal totals rank by who reached it first
  std::string playerId;
  std::string name;
  std::int64_t total = 0;
  bool operator==(const BoardEntry&) const = default;
};

struct LevelBest {
  int level = 0;
  int score = 0;
  bool cleared = false;
  std::string run;  // the replay's hash
};

struct PlayerStanding {
  StoredPlayer player;
  std::int64_t total = 0;
  std::optional<std::int64_t> rank;  // nothing until the player has a verified best
  std::vector<LevelBest> bests;
};

struct StoreOptions {
  int connections = 8;
  // Attempts of one operation when the database went away under it, with a growing pause.
  int attempts = 3;
  ConnectionPool::Timing timing;  // for the metrics; nothing when not given
};

class LeaderboardStore {
 public:
  // Opens the database and applies the missing migrations; throws DatabaseError.
  LeaderboardStore(const DatabaseUrl& url, StoreOptions options = {});

  // Every method throws DatabaseError (transient when the database cannot be reached).
  std::optional<StoredPlayer> findPlayer(std::string_view id);
  // Adds the player unless the id is taken; returns whoever holds the id afterwards.
  StoredPlayer createPlayer(const StoredPlayer& player, std::int64_t nowMs);
  void renamePlayer(std::string_view id, std::string_view name);

  // By the hash of the replay it was recorded with, or by its play's identity.
  std::optional<RecordedRun> findRun(std::string_view hash);
  std::optional<RecordedRun> findPlay(std::string_view play);
  // The player must exist. Atomically: notes the run, keeps it as the level's best when it
  // scores more (or as much and clears where the best did not), and moves the player on the
  // board. A hash or a play (run.play) recorded before changes nothing and answers as it did.
  RecordedRun recordRun(std::string_view playerId, std::string_view hash, const VerifiedRun& run,
                        std::int64_t nowMs);

  std::vector<BoardEntry> top(int offset, int limit);
  // `limit` rows with the player among them, as near the middle as the board allows; nothing
  // when the player is not on the board.
  std::optional<std::vector<BoardEntry>> around(std::string_view playerId, int limit);
  std::optional<PlayerStanding> standing(std::string_view playerId);
  std::int64_t playersOnBoard();
  void ping();
  // Whether the last write failed because the database's disk was full: reads still answer
  // then, every run is refused with 503. Cleared by the next write that succeeds.
  bool diskFull() const { return diskFull_; }

 private:
  // `writes`: the work writes, and takes its turn for that first.
  template <typename Work>
  auto withSession(Work work, bool writes = false);
  // SQLite has one writer at a time; writers of this process take turns here rather than in
  // SQLite's busy handler, which sleeps in steps of milliseconds. Null for PostgreSQL.
  std::unique_lock<std::mutex> writeTurn();

  ConnectionPool pool_;
  StoreOptions options_;
  std::unique_ptr<std::mutex> sqliteWriter_;
  std::atomic<bool> diskFull_ = false;
};

}  // namespace server
