#include "db/leaderboard_store.h"

#include <chrono>
#include <thread>
#include <type_traits>

#include "db/migrations.h"

namespace server {

namespace {

// The board's order in one integer, so one index serves the top, a player's neighbours and a
// player's rank: more total first, then the earlier time it was reached. Totals take the high
// bits (reversed, so that smaller keys rank higher), milliseconds since 1970 the low 42 bits
// (enough until 2109). Totals are sums of verified scores, a few dozen at most.
constexpr int kTimeBits = 42;
constexpr std::int64_t kTotalSpan = std::int64_t{1} << 20;

std::int64_t boardKey(std::int64_t total, std::int64_t reachedMs) {
  return ((kTotalSpan - 1 - total) << kTimeBits) |
         (reachedMs & ((std::int64_t{1} << kTimeBits) - 1));
}
std::int64_t firstKeyOfTotal(std::int64_t total) { return boardKey(total, 0); }

// The count of players per total is split over shards, picked by the player's id, so that
// writers moving players into the same total do not all wait on one row.
std::int64_t shardOf(std::string_view playerId) {
  const char c = playerId.empty() ? '0' : playerId.front();
  return c >= 'a' ? c - 'a' + 10 : c - '0';
}

constexpr Statement kFindPlayer{
    "player.find", "SELECT secret_hash, name FROM players WHERE id = $1", {}};
constexpr Statement kCreatePlayer{
    "player.create",
    "INSERT INTO players (id, secret_hash, name, total, created_ms) VALUES ($1, $2, $3, 0, $4) "
    "ON CONFLICT (id) DO NOTHING",
    {}};
constexpr Statement kRenamePlayer{
    "player.rename", "UPDATE players SET name = $2 WHERE id = $1", {}};
// Taken first in a run's transaction: one player's runs are recorded one after the other, so
// the sum of bests is never read while another of that player's bests is being written.
constexpr Statement kLockPlayer{"player.lock", "SELECT total, board_key FROM players WHERE id = $1",
                                "SELECT total, board_key FROM players WHERE id = $1 FOR UPDATE"};
// Either key taken (the same replay, or another replay of the same play) inserts nothing.
constexpr Statement kInsertRun{
    "run.insert",
    "INSERT INTO runs (hash, play, player_id, level, score, cleared, ticks, course, received_ms) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) ON CONFLICT DO NOTHING RETURNING hash",
    {}};
// A run by its replay's hash, or by its play: the same columns, read by findRunIn.
constexpr Statement kFindRun{
    "run.find",
    "SELECT r.hash, r.play, r.player_id, r.level, r.score, r.cleared, r.ticks, r.course, "
    "b.score, p.total FROM runs r JOIN players p ON p.id = r.player_id "
    "JOIN bests b ON b.player_id = r.player_id AND b.level = r.level WHERE r.hash = $1",
    {}};
constexpr Statement kFindPlay{
    "run.find_play",
    "SELECT r.hash, r.play, r.player_id, r.level, r.score, r.cleared, r.ticks, r.course, "
    "b.score, p.total FROM runs r JOIN players p ON p.id = r.player_id "
    "JOIN bests b ON b.player_id = r.player_id AND b.level = r.level WHERE r.play = $1",
    {}};
constexpr Statement kKeepBest{
    "best.keep",
    "INSERT INTO bests (player_id, level, score, cleared, run_hash, reached_ms) "
    "VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT (player_id, level) DO UPDATE SET "
    "score = excluded.score, cleared = excluded.cleared, run_hash = excluded.run_hash, "
    "reached_ms = excluded.reached_ms WHERE excluded.score > bests.score OR "
    "(excluded.score = bests.score AND excluded.cleared > bests.cleared) RETURNING score",
    {}};
constexpr Statement kBestOf{
    "best.of", "SELECT score FROM bests WHERE player_id = $1 AND level = $2", {}};
constexpr Statement kSumOfBests{
    "best.sum", "SELECT COALESCE(SUM(score), 0) FROM bests WHERE player_id = $1", {}};
constexpr Statement kMovePlayer{
    "player.move", "UPDATE players SET total = $2, board_key = $3 WHERE id = $1", {}};
constexpr Statement kCount{
    "count.add",
    "INSERT INTO total_counts (total, shard, players) VALUES ($1, $2, $3) "
    "ON CONFLICT (total, shard) DO UPDATE SET players = total_counts.players + excluded.players",
    {}};
constexpr Statement kBests{
    "player.bests",
    "SELECT level, score, cleared, run_hash FROM bests WHERE player_id = $1 ORDER BY level",
    {}};
constexpr Statement kStanding{
    "player.standing", "SELECT name, total, board_key FROM players WHERE id = $1", {}};
constexpr Statement kPlayersAbove{
    "board.above", "SELECT COALESCE(SUM(players), 0) FROM total_counts WHERE total > $1", {}};
constexpr Statement kTiedBefore{
    "board.tied_before",
    "SELECT COUNT(*) FROM players WHERE board_key IS NOT NULL AND board_key >= $1 "
    "AND (board_key, id) < ($2, $3)",
    {}};
constexpr Statement kTop{"board.top",
                         "SELECT id, name, total FROM players WHERE board_key IS NOT NULL "
                         "ORDER BY board_key, id LIMIT $1 OFFSET $2",
                         {}};
constexpr Statement kBefore{"board.before",
                            "SELECT id, name, total FROM players WHERE board_key IS NOT NULL "
                            "AND (board_key, id) < ($1, $2) ORDER BY board_key DESC, id DESC "
                            "LIMIT $3",
                            {}};
constexpr Statement kAfter{"board.after",
                           "SELECT id, name, total FROM players WHERE board_key IS NOT NULL "
                           "AND (board_key, id) > ($1, $2) ORDER BY board_key, id LIMIT $3",
                           {}};
constexpr Statement kPlayerCount{
    "board.count", "SELECT COALESCE(SUM(players), 0) FROM total_counts", {}};
constexpr Statement kPing{"ping", "SELECT 1", {}};

BoardEntry entryOf(const SqlRow& row, std::int64_t rank) {
  return {.rank = rank, .playerId = row.text(0), .name = row.text(1), .total = row.integer(2)};
}

std::optional<RecordedRun> findRunIn(SqlSession& session, const Statement& by,
                                     std::string_view key) {
  const SqlValue value[] = {std::string(key)};
  const auto rows = session.run(by, value);
  if (rows.empty()) return std::nullopt;
  const SqlRow& row = rows.front();
  return RecordedRun{.duplicate = true,
                     .hash = row.text(0),
                     .playerId = row.text(2),
                     .run = {.level = static_cast<int>(row.integer(3)),
                             .score = static_cast<int>(row.integer(4)),
                             .cleared = row.integer(5) != 0,
                             .courseId = row.text(7),
                             .ticks = row.integer(6),
                             .play = row.text(1)},
                     .best = static_cast<int>(row.integer(8)),
                     .total = row.integer(9),
                     .improved = false};
}

std::int64_t rankOf(SqlSession& session, std::string_view playerId, std::int64_t total,
                    std::int64_t key) {
  const SqlValue above[] = {total};
  const SqlValue tied[] = {firstKeyOfTotal(total), key, std::string(playerId)};
  return 1 + session.run(kPlayersAbove, above).at(0).integer(0) +
         session.run(kTiedBefore, tied).at(0).integer(0);
}

}  // namespace

LeaderboardStore::LeaderboardStore(const DatabaseUrl& url, StoreOptions options)
    : pool_([url] { return openSession(url); }, options.connections, options.timing),
      options_(options),
      sqliteWriter_(url.dialect == Dialect::kSqlite ? std::make_unique<std::mutex>() : nullptr) {
  migrate(*pool_.borrow());
}

std::unique_lock<std::mutex> LeaderboardStore::writeTurn() {
  return sqliteWriter_ ? std::unique_lock(*sqliteWriter_) : std::unique_lock<std::mutex>();
}

template <typename Work>
auto LeaderboardStore::withSession(Work work, bool writes) {
  for (int attempt = 1;; ++attempt) {
    try {
      // The turn before the connection, so that no connection is held idle by a queued writer.
      const auto turn = writes ? writeTurn() : std::unique_lock<std::mutex>();
      auto session = pool_.borrow();
      if constexpr (std::is_void_v<decltype(work(*session))>) {
        work(*session);
        if (writes) diskFull_ = false;
        return;
      } else {
        auto result = work(*session);
        if (writes) diskFull_ = false;
        return result;
      }
    } catch (const DatabaseError& error) {
      if (error.diskFull()) diskFull_ = true;
      if (!error.transient() || attempt >= options_.attempts) throw;
      std::this_thread::sleep_for(std::chrono::milliseconds(50 << attempt));
    }
  }
}

std::optional<StoredPlayer> LeaderboardStore::findPlayer(std::string_view id) {
  return withSession([&](SqlSession& session) -> std::optional<StoredPlayer> {
    const SqlValue key[] = {std::string(id)};
    const auto rows = session.run(kFindPlayer, key);
    if (rows.empty()) return std::nullopt;
    return StoredPlayer{std::string(id), rows[0].text(0), rows[0].text(1)};
  });
}

StoredPlayer LeaderboardStore::createPlayer(const StoredPlayer& player, std::int64_t nowMs) {
  withSession(
      [&](SqlSession& session) {
        const SqlValue values[] = {player.id, player.secretHash, player.name, nowMs};
        session.run(kCreatePlayer, values);
      },
      true);
  // Another request may have created the same id a moment before: whoever holds it now counts.
  return findPlayer(player.id).value();
}

void LeaderboardStore::renamePlayer(std::string_view id, std::string_view name) {
  withSession(
      [&](SqlSession& session) {
        const SqlValue values[] = {std::string(id), std::string(name)};
        session.run(kRenamePlayer, values);
      },
      true);
}

std::optional<RecordedRun> LeaderboardStore::findRun(std::string_view hash) {
  return withSession([&](SqlSession& session) { return findRunIn(session, kFindRun, hash); });
}

std::optional<RecordedRun> LeaderboardStore::findPlay(std::string_view play) {
  return withSession([&](SqlSession& session) { return findRunIn(session, kFindPlay, play); });
}

RecordedRun LeaderboardStore::recordRun(std::string_view playerId, std::string_view hash,
                                        const VerifiedRun& run, std::int64_t nowMs) {
  return withSession(
      [&](SqlSession& session) -> RecordedRun {
        const std::string player(playerId);
        Transaction transaction(session);
        const SqlValue who[] = {player};
        const auto locked = session.run(kLockPlayer, who);
        if (locked.empty()) throw DatabaseError("no player " + player, false);
        const std::int64_t oldTotal = locked[0].integer(0);
        const bool onBoard = !locked[0].isNull(1);

        const SqlValue runValues[] = {std::string(hash),
                                      run.play,
                                      player,
                                      std::int64_t{run.level},
                                      std::int64_t{run.score},
                                      std::int64_t{run.cleared ? 1 : 0},
                                      run.ticks,
                                      run.courseId,
                                      nowMs};
        if (session.run(kInsertRun, runValues).empty()) {
          // Recorded before, by this request's earlier attempt, another server, or another
          // replay of the same play: answer as then.
          transaction.commit();
          if (auto same = findRunIn(session, kFindRun, hash)) return *same;
          return findRunIn(session, kFindPlay, run.play).value();
        }
        const SqlValue bestValues[] = {player,
                                       std::int64_t{run.level},
                                       std::int64_t{run.score},
                                       std::int64_t{run.cleared ? 1 : 0},
                                       std::string(hash),
                                       nowMs};
        const bool improved = !session.run(kKeepBest, bestValues).empty();
        RecordedRun recorded{.duplicate = false,
                             .hash = std::string(hash),
                             .playerId = player,
                             .run = run,
                             .best = run.score,
                             .total = oldTotal,
                             .improved = improved};
        if (!improved) {
          const SqlValue level[] = {player, std::int64_t{run.level}};
          recorded.best = static_cast<int>(session.run(kBestOf, level).at(0).integer(0));
        } else {
          recorded.total = session.run(kSumOfBests, who).at(0).integer(0);
          if (!onBoard || recorded.total != oldTotal) {
            const SqlValue moved[] = {player, recorded.total, boardKey(recorded.total, nowMs)};
            session.run(kMovePlayer, moved);
            const std::int64_t shard = shardOf(player);
            if (onBoard) {
              const SqlValue leave[] = {oldTotal, shard, std::int64_t{-1}};
              session.run(kCount, leave);
            }
            const SqlValue join[] = {recorded.total, shard, std::int64_t{1}};
            session.run(kCount, join);
          }
        }
        transaction.commit();
        return recorded;
      },
      true);
}

std::vector<BoardEntry> LeaderboardStore::top(int offset, int limit) {
  return withSession([&](SqlSession& session) {
    const SqlValue page[] = {std::int64_t{limit}, std::int64_t{offset}};
    std::vector<BoardEntry> entries;
    for (const SqlRow& row : session.run(kTop, page)) {
      entries.push_back(entryOf(row, offset + static_cast<std::int64_t>(entries.size()) + 1));
    }
    return entries;
  });
}

std::optional<std::vector<BoardEntry>> LeaderboardStore::around(std::string_view playerId,
                                                                int limit) {
  return withSession([&](SqlSession& session) -> std::optional<std::vector<BoardEntry>> {
    const SqlValue who[] = {std::string(playerId)};
    const auto rows = session.run(kStanding, who);
    if (rows.empty() || rows[0].isNull(2)) return std::nullopt;
    const std::int64_t total = rows[0].integer(1);
    const std::int64_t key = rows[0].integer(2);
    const std::int64_t rank = rankOf(session, playerId, total, key);

    const SqlValue window[] = {key, std::string(playerId), std::int64_t{limit - 1}};
    const auto before = session.run(kBefore, window);  // nearest first
    const auto after = session.run(kAfter, window);
    // Half above, half below; where one side runs out the other fills the page.
    std::size_t wantBefore = static_cast<std::size_t>(limit - 1) / 2;
    std::size_t wantAfter = static_cast<std::size_t>(limit - 1) - wantBefore;
    if (after.size() < wantAfter) wantBefore += wantAfter - after.size();
    if (before.size() < wantBefore) wantAfter += wantBefore - before.size();
    wantBefore = std::min(wantBefore, before.size());
    wantAfter = std::min(wantAfter, after.size());

    std::vector<BoardEntry> entries;
    for (std::size_t i = wantBefore; i-- > 0;) {
      entries.push_back(entryOf(before[i], rank - static_cast<std::int64_t>(i) - 1));
    }
    entries.push_back({rank, std::string(playerId), rows[0].text(0), total});
    for (std::size_t i = 0; i < wantAfter; ++i) {
      entries.push_back(entryOf(after[i], rank + static_cast<std::int64_t>(i) + 1));
    }
    return entries;
  });
}

std::optional<PlayerStanding> LeaderboardStore::standing(std::string_view playerId) {
  return withSession([&](SqlSession& session) -> std::optional<PlayerStanding> {
    const SqlValue who[] = {std::string(playerId)};
    const auto rows = session.run(kStanding, who);
    if (rows.empty()) return std::nullopt;
    PlayerStanding standing;
    standing.player = {std::string(playerId), {}, rows[0].text(0)};
    standing.total = rows[0].integer(1);
    if (!rows[0].isNull(2)) {
      standing.rank = rankOf(session, playerId, standing.total, rows[0].integer(2));
    }
    for (const SqlRow& best : session.run(kBests, who)) {
      standing.bests.push_back({.level = static_cast<int>(best.integer(0)),
                                .score = static_cast<int>(best.integer(1)),
                                .cleared = best.integer(2) != 0,
                                .run = best.text(3)});
    }
    return standing;
  });
}

std::int64_t LeaderboardStore::playersOnBoard() {
  return withSession(
      [](SqlSession& session) { return session.run(kPlayerCount, {}).at(0).integer(0); });
}

void LeaderboardStore::ping() {
  withSession([](SqlSession& session) { session.run(kPing, {}); });
}

}  // namespace server
