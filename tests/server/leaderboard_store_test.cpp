// The board as the database keeps it, on SQLite and PostgreSQL alike.
#include "db/leaderboard_store.h"

#include <future>
#include <vector>

#include "auth/player_credentials.h"
#include "db/database_url.h"
#include "db/migrations.h"
#include "db/sqlite_session.h"
#include "store_fixture.h"

namespace server::test {
namespace {

// Runs built here differ only in level, score and clear. The play stays empty, which record()
// takes as a request to make one up.
VerifiedRun run(int level, int score, bool cleared = true) {
  return {.level = level,
          .score = score,
          .cleared = cleared,
          .courseId = "c",
          .ticks = 800,
          .play = {}};
}

// Each TEST_P below runs once per dialect, with a store opened in SetUp. Most tests go through
// addPlayer() and record(), then read the board back through the store.
class LeaderboardStoreTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    // A skip in the base SetUp returns only from that function, so without this check openStore()
    // would still run.
    if (IsSkipped()) return;
    store_ = openStore();
  }

  void addPlayer(int n, const std::string& name) {
    store_->createPlayer({playerId(n), hashSecret(std::string(64, 'a')), name}, 0);
  }
  // Each replay a play of its own unless the run names one.
  RecordedRun record(int n, const std::string& hash, VerifiedRun r, std::int64_t ms) {
    // The run is taken by value, so the caller's copy keeps its empty play. Hash "a1" gets "play
    // of a1"; a run that already names a play keeps it, so two hashes can carry the same one.
    if (r.play.empty()) r.play = "play of " + hash;
    return store_->recordRun(playerId(n), hash, r, ms);
  }

  // Held by pointer so that a test can close the store with reset() and open another in its place.
  std::unique_ptr<LeaderboardStore> store_;
};

TEST_P(LeaderboardStoreTest, TheTotalIsTheSumOfBestsAndEqualTotalsRankByWhoCameFirst) {
  addPlayer(1, "Ann");
  addPlayer(2, "Bob");
  addPlayer(3, "Cy");
  record(1, "a1", run(1, 3), 1000);
  const RecordedRun a2 = record(1, "a2", run(2, 5), 2000);
  EXPECT_EQ(a2.total, 8);
  EXPECT_TRUE(a2.improved);
  record(2, "b1", run(1, 8), 3000);  // the same total, later
  // A run that did not clear its level still counts: Cy joins the board with 2.
  record(3, "c1", run(1, 2, false), 4000);

  const std::vector<BoardEntry> expected = {
      {1, playerId(1), "Ann", 8}, {2, playerId(2), "Bob", 8}, {3, playerId(3), "Cy", 2}};
  EXPECT_EQ(store_->top(0, 10), expected);
  // The first argument skips entries and the second limits them. Bob keeps rank 2 although he is
  // first on this page.
  EXPECT_EQ(store_->top(1, 1), std::vector<BoardEntry>{expected[1]});
  EXPECT_EQ(store_->playersOnBoard(), 3);
  EXPECT_EQ(store_->standing(playerId(2))->rank, 2);

  // Cy passes both; Ann's lower level-1 run changes nothing.
  record(3, "c2", run(2, 7), 5000);
  // The answer carries the level's standing best, 3, and not this run's 1, so the total stays 3 +
  // 5 = 8.
  const RecordedRun lower = record(1, "a3", run(1, 1), 6000);
  EXPECT_FALSE(lower.improved);
  EXPECT_EQ(lower.best, 3);
  EXPECT_EQ(lower.total, 8);
  const auto board = store_->top(0, 10);
  ASSERT_EQ(board.size(), 3u);
  EXPECT_EQ(board[0].playerId, playerId(3));
  EXPECT_EQ(board[0].total, 9);
  // Ann reached 8 at 2000 and Bob at 3000. Had the run at 6000 renewed her time without improving
  // anything, Bob would now stand ahead of her.
  EXPECT_EQ(store_->standing(playerId(1))->rank, 2);
  EXPECT_EQ(store_->playersOnBoard(), 3);

  const auto ann = store_->standing(playerId(1));
  ASSERT_EQ(ann->bests.size(), 2u);
  EXPECT_EQ(ann->bests[0].level, 1);
  EXPECT_EQ(ann->bests[0].score, 3);
  EXPECT_EQ(ann->bests[0].run, "a1");
  EXPECT_EQ(ann->bests[1].run, "a2");
}

TEST_P(LeaderboardStoreTest, ALevelsBestIsReplacedOnlyByMoreOrByAClearOfTheSame) {
  struct Case {
    int oldScore;
    bool oldCleared;
    int newScore;
    bool newCleared;
    bool improved;
  };
  // Points decide first, so 4 without a clear beats a cleared 3, and a cleared 2 loses to an
  // uncleared 3. At equal points only gaining the clear improves.
  const Case cases[] = {
      {3, true, 4, false, true},  {3, false, 3, true, true},  {3, true, 3, true, false},
      {3, true, 3, false, false}, {3, false, 2, true, false}, {0, false, 0, false, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    ++n;
    // A player per case, so that the old run always meets an empty level 5.
    addPlayer(n, "P");
    record(n, "old" + std::to_string(n), run(5, c.oldScore, c.oldCleared), 1);
    const RecordedRun r = record(n, "new" + std::to_string(n), run(5, c.newScore, c.newCleared), 2);
    EXPECT_EQ(r.improved, c.improved) << "case " << n;
    EXPECT_EQ(r.best, c.improved ? c.newScore : c.oldScore) << "case " << n;
    // at(0) throws on an empty list, so the last case also shows that a first run of 0 points
    // without a clear is kept as a best.
    EXPECT_EQ(store_->standing(playerId(n))->bests.at(0).cleared,
              c.improved ? c.newCleared : c.oldCleared)
        << "case " << n;
  }
}

TEST_P(LeaderboardStoreTest, AReplayRecordedTwiceCountsOnceAndAnswersAsTheFirstTime) {
  addPlayer(1, "Ann");
  const RecordedRun first = record(1, "h", run(10, 9), 1000);
  const RecordedRun again = record(1, "h", run(10, 9), 2000);
  EXPECT_FALSE(first.duplicate);
  EXPECT_TRUE(again.duplicate);
  EXPECT_EQ(again.playerId, playerId(1));
  EXPECT_EQ(again.run, first.run);
  // 9 and not 18: the repeat adds nothing to the total.
  EXPECT_EQ(again.total, 9);
  EXPECT_EQ(store_->findRun("h")->total, 9);
  EXPECT_EQ(store_->findRun("other"), std::nullopt);
  EXPECT_EQ(store_->playersOnBoard(), 1);
}

// A play is one run, whatever replay carried it: another replay of it, from its player or from
// another, records nothing and answers with the run as it was recorded.
TEST_P(LeaderboardStoreTest, AnotherReplayOfARecordedPlayIsThatRun) {
  addPlayer(1, "Ann");
  addPlayer(2, "Bob");
  VerifiedRun played = run(10, 9);
  played.play = "p";
  ASSERT_FALSE(record(1, "h1", played, 1000).duplicate);
  for (const int n : {1, 2}) {
    // Ann sends the play again as "h2" and Bob sends it as "h3". Both answers must name Ann and
    // "h1", so sending another player's play earns Bob nothing.
    const RecordedRun again = record(n, "h" + std::to_string(n + 1), played, 2000);
    EXPECT_TRUE(again.duplicate) << n;
    EXPECT_EQ(again.playerId, playerId(1)) << n;
    EXPECT_EQ(again.hash, "h1") << n;
    EXPECT_EQ(again.run, played) << n;
  }
  EXPECT_EQ(store_->findPlay("p")->hash, "h1");
  EXPECT_EQ(store_->findRun("h2"), std::nullopt);
  // "h1" is a replay's hash and not a play, so the two lookups do not stand in for each other
  // here.
  EXPECT_EQ(store_->findPlay("h1"), std::nullopt);
  EXPECT_EQ(store_->standing(playerId(2))->total, 0);
  EXPECT_EQ(store_->playersOnBoard(), 1);
}

// The runs of a board made before plays had identities: no replay was kept to derive theirs, so
// the migration gives each its replay's hash, which still finds it and still blocks its bytes.
TEST_P(LeaderboardStoreTest, RunsRecordedBeforePlayIdentitiesKeepTheirReplaysHash) {
  store_.reset();
  // SQLite gets a new file, where the drops below find nothing; PostgreSQL reuses the test's
  // database, whose tables must go first.
  const DatabaseUrl old = GetParam() == Dialect::kSqlite
                              ? DatabaseUrl{Dialect::kSqlite, (dir_ / "old.db").string()}
                              : url_;
  {
    const auto session = openSession(old);
    // Tables whose rows name others go first: bests names runs and players, and runs names
    // players.
    session->execute("DROP TABLE IF EXISTS total_counts");
    session->execute("DROP TABLE IF EXISTS bests");
    session->execute("DROP TABLE IF EXISTS runs");
    session->execute("DROP TABLE IF EXISTS players");
    session->execute("DROP TABLE IF EXISTS rate_limits");
    session->execute("DROP TABLE IF EXISTS schema_migrations");
    session->execute(
        "CREATE TABLE schema_migrations (version INTEGER PRIMARY KEY, description TEXT NOT "
        "NULL)");
    std::string_view schema = migrations()[0].sql;
    // One statement at a time, cut at each semicolon: "A;B" gives "A", then "B", then nothing.
    // This holds only while no semicolon stands inside a literal or comment of the first
    // migration.
    while (!schema.empty()) {
      const auto end = schema.find(';');
      session->execute(schema.substr(0, end));
      schema.remove_prefix(end == std::string_view::npos ? schema.size() : end + 1);
    }
    // With version 1 noted as applied, opening the store runs only the migrations after it.
    session->execute("INSERT INTO schema_migrations VALUES (1, 'as it was')");
    // The values go by position, so they must match the columns as the first migration made them.
    session->execute("INSERT INTO players VALUES ('" + playerId(1) + "', 's', 'Ann', 9, 1, 0)");
    session->execute("INSERT INTO runs VALUES ('old', '" + playerId(1) +
                     "', 10, 9, 1, 800, 'c', 0)");
    session->execute("INSERT INTO bests VALUES ('" + playerId(1) + "', 10, 9, 1, 'old', 0)");
  }
  store_ = std::make_unique<LeaderboardStore>(old);
  EXPECT_EQ(store_->findRun("old")->run.play, "old");
  EXPECT_EQ(store_->findPlay("old")->hash, "old");
  addPlayer(2, "Bob");
  // Same level and score as the old run, but record() names the play "play of new", so it counts
  // as a new run.
  EXPECT_FALSE(record(2, "new", run(10, 9), 1).duplicate) << "a play of its own";
}

TEST_P(LeaderboardStoreTest, ThePageAroundAPlayerKeepsThemNearTheMiddle) {
  for (int n = 1; n <= 9; ++n) {
    addPlayer(n, "P" + std::to_string(n));
    record(n, "r" + std::to_string(n), run(1, 10 - n), n);  // player n ranks n-th
  }
  auto ranks = [this](int n, int limit) {
    std::vector<std::int64_t> ranks;
    // The page needs a name: looping over around(...).value() directly would leave the loop
    // reading a destroyed temporary before C++23.
    const auto page = store_->around(playerId(n), limit);
    for (const BoardEntry& e : page.value()) {
      EXPECT_EQ(e.playerId, playerId(static_cast<int>(e.rank)));
      ranks.push_back(e.rank);
    }
    return ranks;
  };
  EXPECT_EQ(ranks(5, 3), (std::vector<std::int64_t>{4, 5, 6}));
  // With an even limit the odd place goes below the player: one entry before rank 5 and two after.
  EXPECT_EQ(ranks(5, 4), (std::vector<std::int64_t>{4, 5, 6, 7}));
  // At either end the page shifts instead of shrinking: rank 1 still gets four entries, and rank 9
  // gets 6 to 9.
  EXPECT_EQ(ranks(1, 4), (std::vector<std::int64_t>{1, 2, 3, 4}));
  EXPECT_EQ(ranks(9, 4), (std::vector<std::int64_t>{6, 7, 8, 9}));
  EXPECT_EQ(ranks(2, 20), (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(ranks(3, 1), (std::vector<std::int64_t>{3}));

  addPlayer(99, "Off the board");  // no verified best yet
  // No page both for a player without a best and for an id that was never created; only the former
  // has a standing, without a rank.
  EXPECT_EQ(store_->around(playerId(99), 5), std::nullopt);
  EXPECT_EQ(store_->standing(playerId(99))->rank, std::nullopt);
  EXPECT_EQ(store_->around(playerId(100), 5), std::nullopt);
}

TEST_P(LeaderboardStoreTest, OnePlayersRunsRecordedAtOnceSumToTheirBests) {
  addPlayer(1, "Ann");
  std::vector<std::future<void>> writers;
  for (int level = 1; level <= 10; ++level) {
    // All ten writers change the same player's total, each on a level of its own. An update lost
    // between them would leave the total short of 10 levels × 5 = 50. The level is captured by
    // value because the loop moves on while the writer runs.
    writers.push_back(std::async(std::launch::async, [this, level] {
      for (int score = 1; score <= 5; ++score) {
        record(1, "l" + std::to_string(level) + "s" + std::to_string(score), run(level, score),
               level * 10 + score);
      }
    }));
  }
  // get() waits for the writer and rethrows whatever record() threw there, so a failed write fails
  // the test.
  for (auto& w : writers) w.get();
  const auto ann = store_->standing(playerId(1));
  EXPECT_EQ(ann->total, 50);
  EXPECT_EQ(ann->bests.size(), 10u);
  EXPECT_EQ(store_->playersOnBoard(), 1);
  EXPECT_EQ(store_->top(0, 5).at(0).total, 50);
}

TEST_P(LeaderboardStoreTest, AnotherPlayerWithTheSameIdIsNotMade) {
  const StoredPlayer first = store_->createPlayer({playerId(1), "hash-one", "Ann"}, 0);
  // The second call answers with the player already stored, so neither the secret nor the name can
  // be replaced by creating the id again.
  const StoredPlayer second = store_->createPlayer({playerId(1), "hash-two", "Eve"}, 0);
  EXPECT_EQ(second.secretHash, "hash-one");
  EXPECT_EQ(second.name, "Ann");
  store_->renamePlayer(playerId(1), "Anna");
  EXPECT_EQ(store_->findPlayer(playerId(1))->name, "Anna");
  EXPECT_EQ(store_->findPlayer(playerId(2)), std::nullopt);
}

TEST_P(LeaderboardStoreTest, ReopeningKeepsTheBoardAndAppliesEachMigrationOnce) {
  addPlayer(1, "Ann");
  record(1, "h", run(3, 6), 1);
  // Closed first, because assigning openStore() alone would open the second store while the first
  // was still alive.
  store_.reset();
  store_ = openStore();
  EXPECT_EQ(store_->standing(playerId(1))->total, 6);
  EXPECT_EQ(store_->playersOnBoard(), 1);
}

INSTANTIATE_TEST_SUITE_P(Databases, LeaderboardStoreTest,
                         ::testing::Values(Dialect::kSqlite, Dialect::kPostgres), dialectName);

TEST(Migrations, ADatabaseNewerThanTheServerIsRefused) {
  ro::test::TempDir dir;
  SqliteSession session(dir / "new.db");
  EXPECT_EQ(migrate(session), migrations().back().version);
  EXPECT_EQ(migrate(session), migrations().back().version);  // nothing left to do
  // A version above the last one known makes migrate() throw, even though all the known steps are
  // applied.
  session.execute("INSERT INTO schema_migrations VALUES (999, 'from the future')");
  EXPECT_THROW(migrate(session), DatabaseError);
}

}  // namespace
}  // namespace server::test
