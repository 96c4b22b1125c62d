#include "db/migrations.h"

#include <string>

namespace server {

namespace {

// board_key orders the board in one index: more total first, then who reached it first (see
// leaderboard_store.cpp). NULL keeps a player who has no verified best off the board.
constexpr std::string_view kSchema1 = R"(
CREATE TABLE players (
  id TEXT PRIMARY KEY,
  secret_hash TEXT NOT NULL,
  name TEXT NOT NULL,
  total BIGINT NOT NULL DEFAULT 0,
  board_key BIGINT,
  created_ms BIGINT NOT NULL
);
CREATE INDEX players_board ON players (board_key, id) WHERE board_key IS NOT NULL;
CREATE TABLE runs (
  hash TEXT PRIMARY KEY,
  player_id TEXT NOT NULL REFERENCES players (id),
  level INTEGER NOT NULL,
  score INTEGER NOT NULL,
  cleared INTEGER NOT NULL,
  ticks BIGINT NOT NULL,
  course TEXT NOT NULL,
  received_ms BIGINT NOT NULL
);
CREATE TABLE bests (
  player_id TEXT NOT NULL REFERENCES players (id),
  level INTEGER NOT NULL,
  score INTEGER NOT NULL,
  cleared INTEGER NOT NULL,
  run_hash TEXT NOT NULL REFERENCES runs (hash),
  reached_ms BIGINT NOT NULL,
  PRIMARY KEY (player_id, level)
);
CREATE TABLE total_counts (
  total BIGINT NOT NULL,
  shard INTEGER NOT NULL,
  players BIGINT NOT NULL,
  PRIMARY KEY (total, shard)
)
)";

// A run's play (verify/play_identity.h) beside its replay's hash, one run per play. The server
// never kept the replays of the runs recorded before, so no play can be derived for them: each
// keeps its replay's hash as its identity (never a play's), and still blocks its own bytes.
constexpr std::string_view kPlayIdentity = R"(
ALTER TABLE runs ADD COLUMN play TEXT;
UPDATE runs SET play = hash;
CREATE UNIQUE INDEX runs_play ON runs (play)
)";

// Rate-limit buckets that every server on one database spends from (limits/shared_rate_limits.h).
// Unlogged on PostgreSQL: a crash may lose counters, which is harmless, and no take waits for
// the write-ahead log. No index but the key, so that a take's update stays in its page.
constexpr std::string_view kRateLimits = R"(
CREATE TABLE rate_limits (
  bucket TEXT PRIMARY KEY,
  tokens DOUBLE PRECISION NOT NULL,
  updated_ms DOUBLE PRECISION NOT NULL,
  full_ms DOUBLE PRECISION NOT NULL
)
)";
constexpr std::string_view kRateLimitsPostgres = R"(
CREATE UNLOGGED TABLE rate_limits (
  bucket TEXT PRIMARY KEY,
  tokens DOUBLE PRECISION NOT NULL,
  updated_ms DOUBLE PRECISION NOT NULL,
  full_ms DOUBLE PRECISION NOT NULL
)
)";

constexpr Migration kMigrations[] = {
    {1, "players, runs, bests and the board's counts", kSchema1, {}},
    {2, "each run's play identity, one run per play", kPlayIdentity, {}},
    {3, "rate-limit buckets shared by the servers", kRateLimits, kRateLimitsPostgres},
};

// Every step's statements one by one: PQexec would take them together, SQLite's exec too, but
// one at a time says which failed.
void runScript(SqlSession& session, std::string_view script) {
  while (!script.empty()) {
    const auto end = script.find(';');
    const std::string_view statement = script.substr(0, end);
    if (statement.find_first_not_of(" \n\t") != std::string_view::npos) {
      session.execute(statement);
    }
    if (end == std::string_view::npos) break;
    script.remove_prefix(end + 1);
  }
}

constexpr Statement kVersion{
    "migrations.version", "SELECT COALESCE(MAX(version), 0) FROM schema_migrations", {}};
constexpr Statement kNote{
    "migrations.note", "INSERT INTO schema_migrations (version, description) VALUES ($1, $2)", {}};

int currentVersion(SqlSession& session) {
  const auto rows = session.run(kVersion, {});
  return static_cast<int>(rows.at(0).integer(0));
}

}  // namespace

std::span<const Migration> migrations() { return kMigrations; }

int migrate(SqlSession& session) {
  const bool postgres = session.dialect() == Dialect::kPostgres;
  // Servers starting together queue here, before anything touches the schema: even CREATE
  // TABLE IF NOT EXISTS, run by two sessions at once on a fresh PostgreSQL, fails in one of
  // them on the catalog's unique index. SQLite's write lock does the same for its file.
  if (postgres) session.execute("SELECT pg_advisory_lock(7414726)");
  struct Unlock {
    SqlSession& session;
    bool postgres;
    ~Unlock() {
      if (postgres && session.usable()) {
        try {
          session.execute("SELECT pg_advisory_unlock(7414726)");
        } catch (const DatabaseError&) {
        }
      }
    }
  } unlock{session, postgres};
  session.execute(
      "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, "
      "description TEXT NOT NULL)");

  int version = currentVersion(session);
  const int known = migrations().back().version;
  if (version > known) {
    throw DatabaseError("the database has schema version " + std::to_string(version) +
                            ", newer than this server's " + std::to_string(known),
                        false);
  }
  for (const Migration& step : migrations()) {
    if (step.version <= version) continue;
    Transaction transaction(session);
    if (currentVersion(session) >= step.version) continue;  // another server was first
    runScript(session, postgres && !step.postgres.empty() ? step.postgres : step.sql);
    const SqlValue note[] = {std::int64_t{step.version}, std::string(step.description)};
    session.run(kNote, note);
    transaction.commit();
    version = step.version;
  }
  return version;
}

}  // namespace server
