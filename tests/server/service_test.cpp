// The API's rules, on a real SQLite board and the fake verifier: who may submit what, and what
// is refused with which status.
#include <gtest/gtest.h>

#include "api/leaderboard_service.h"
#include "fake_run.h"
#include "store_fixture.h"

namespace server::test {
namespace {

// Both secrets are 64 hex digits, so when kSecretB is refused for player 1 it is for not being
// that player's secret, not for its shape.
const std::string kSecretA(64, 'a');
const std::string kSecretB(64, 'b');

// Builds the JSON through the library, so a name or replay with quotes in it is still escaped
// properly. Tests that submit from an address of their own choosing use this directly; the others
// go through submit().
std::string body(const std::string& player, const std::string& secret, const std::string& replay,
                 const std::string& name = "Robo") {
  return nlohmann::json{{"player", player}, {"secret", secret}, {"name", name}, {"replay", replay}}
      .dump();
}

// GoogleTest makes a new fixture for each test, so each starts with an empty board in its own
// folder. The order of the members matters: dir_ must exist before store_ opens a file in it, and
// service_ comes last so that it is destroyed before the store, the verifier and the clock it was
// given.
class ServiceTest : public ::testing::Test {
 protected:
  explicit ServiceTest(ServiceOptions options = {}) {
    // The clock advances one millisecond per reading, starting at 1001, so results do not depend
    // on real time. This replaces whatever nowMs the caller passed, and has to happen before the
    // service is built from the options.
    options.nowMs = [this] { return ++now_; };
    service_.emplace(store_, verifier_, options);
  }

  ApiResponse submit(const std::string& player, const std::string& secret,
                     const std::string& replay, const std::string& name = "Robo") {
    return service_->submitRun(body(player, secret, replay, name), "127.0.0.1");
  }

  ro::test::TempDir dir_;
  LeaderboardStore store_{{Dialect::kSqlite, (dir_ / "board.db").string()}};
  FakeVerifier verifier_;
  std::int64_t now_ = 1000;
  std::optional<LeaderboardService> service_;
};

// Follows one run through all three answers: the submission, the board and the player's page.
// Level 10 with score 9 is the player's only run, so the total is that same 9 and the rank is 1.
TEST_F(ServiceTest, AVerifiedRunIsAcceptedAndCountsOnTheBoard) {
  const ApiResponse answer = submit(playerId(1), kSecretA, fakeReplay({.level = 10, .score = 9}));
  ASSERT_EQ(answer.status, 200) << answer.body.dump();
  EXPECT_EQ(answer.body["result"], "accepted");
  EXPECT_EQ(answer.body["score"], 9);
  EXPECT_EQ(answer.body["total"], 9);
  EXPECT_EQ(answer.body["improved"], true);
  EXPECT_EQ(answer.body["duplicate"], false);

  // The limit is passed as text, the form it has in a query string.
  const ApiResponse page =
      service_->readLeaderboard("orchard-total-score", {{"limit", "5"}}, "127.0.0.1");
  ASSERT_EQ(page.status, 200);
  EXPECT_EQ(page.body["players"], 1);
  EXPECT_EQ(page.body["entries"][0]["name"], "Robo");
  EXPECT_EQ(page.body["entries"][0]["total"], 9);
  EXPECT_EQ(page.body["entries"][0]["rank"], 1);

  const ApiResponse player = service_->readPlayer(playerId(1), "127.0.0.1");
  ASSERT_EQ(player.status, 200);
  EXPECT_EQ(player.body["rank"], 1);
  EXPECT_EQ(player.body["bests"][0]["level"], 10);
  // The player's page needs no secret to read, so it must not give one away.
  EXPECT_FALSE(player.body.contains("secret"));
}

// The two replays are byte for byte the same. The second answer is still 200, so a client that
// lost the first answer can simply send again, and the total stays 6 rather than becoming 12.
TEST_F(ServiceTest, SendingTheSameRunAgainIsAcceptedOnceAndCountedOnce) {
  const std::string replay = fakeReplay({.level = 3, .score = 6});
  ASSERT_EQ(submit(playerId(1), kSecretA, replay).status, 200);
  const ApiResponse again = submit(playerId(1), kSecretA, replay);
  ASSERT_EQ(again.status, 200);
  EXPECT_EQ(again.body["duplicate"], true);
  EXPECT_EQ(again.body["total"], 6);
  EXPECT_EQ(store_.playersOnBoard(), 1);
}

TEST_F(ServiceTest, ForgedAndWrongSubmissionsAreRefused) {
  // Records the run that the second case below sends again under another id. It also gives the
  // board a known state, one player with total 9, to compare with at the end.
  ASSERT_EQ(submit(playerId(1), kSecretA, fakeReplay({.score = 9})).status, 200);
  struct Case {
    const char* what;
    std::string player, secret, replay;
    int status;
  };
  // Each case is wrong in one way. The first uses salt 1, making it a run not yet recorded, so its
  // 403 can only come from the secret. The second repeats the recorded replay exactly, with an id
  // and secret that would do for a new player, so its 409 comes from the run's owner.
  const Case cases[] = {
      {"another player's id with one's own secret", playerId(1), kSecretB,
       fakeReplay({.score = 9, .salt = 1}), 403},
      {"another player's run under one's own id", playerId(2), kSecretB, fakeReplay({.score = 9}),
       409},
      {"a replay the verifier refuses", playerId(2), kSecretB, "fake refuse", 422},
      {"a replay that does not parse", playerId(2), kSecretB, "garbage", 422},
      {"a malformed body", "not-an-id", kSecretB, "x", 400},
  };
  for (const Case& c : cases) {
    const ApiResponse answer = submit(c.player, c.secret, c.replay);
    EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.body.dump();
    EXPECT_TRUE(answer.body["reason"].is_string()) << c.what;
  }
  // None of them moved the board or made a player.
  EXPECT_EQ(store_.playersOnBoard(), 1);
  // Player 2 sent three well-formed submissions that were refused, and a refusal must not leave a
  // player row behind.
  EXPECT_EQ(store_.findPlayer(playerId(2)), std::nullopt);
  EXPECT_EQ(store_.standing(playerId(1))->total, 9);
}

// The owner of a play is whoever sent it first, whatever bytes carried it: another replay of it
// is another player's 409, and its own player's answer as the first time.
TEST_F(ServiceTest, AnotherReplayOfARecordedPlayIsItsFirstPlayers) {
  // The salts 1, 2 and 3 make three different replay texts, while the shared play "p" makes them
  // one play. A server that compared only replay bytes would accept all three.
  const ApiResponse first = submit(playerId(1), kSecretA, fakeReplay({.salt = 1, .play = "p"}));
  ASSERT_EQ(first.status, 200) << first.body.dump();
  EXPECT_EQ(first.body["play"], "p");
  EXPECT_EQ(submit(playerId(2), kSecretB, fakeReplay({.salt = 2, .play = "p"})).status, 409);
  const ApiResponse again = submit(playerId(1), kSecretA, fakeReplay({.salt = 3, .play = "p"}));
  ASSERT_EQ(again.status, 200);
  EXPECT_EQ(again.body["duplicate"], true);
  EXPECT_EQ(again.body["run"], first.body["run"]) << "the run as it was recorded";
  // Score 9 counted once; counting the second replay as a run of its own must not raise it.
  EXPECT_EQ(again.body["total"], 9);
  EXPECT_EQ(store_.findPlayer(playerId(2)), std::nullopt);
}

// 422 says a run is false; a run the server cannot prove is not refused: one of rules it does
// not play is 501 (kept aside by the game), one it cannot look at now 503 (tried again).
TEST_F(ServiceTest, ARunTheServerCannotProveIsNotRefused) {
  const struct {
    const char* replay;
    int status;
    const char* result;  // nullptr: none
    int retryAfter;
  } cases[] = {
      {"fake refuse", 422, "refused", 0},
      {"fake unsupported", 501, "unsupported", 0},
      {"fake unavailable", 503, nullptr, 1},
  };
  for (const auto& c : cases) {
    const ApiResponse answer = submit(playerId(1), kSecretA, c.replay);
    EXPECT_EQ(answer.status, c.status) << c.replay << ": " << answer.body.dump();
    // value() gives an empty string when the key is absent, so a nullptr in the table checks that
    // the answer has no result at all.
    EXPECT_EQ(answer.body.value("result", ""), c.result ? c.result : "") << c.replay;
    // Only the 503 asks the client to come back, after one second; for the other two a retry would
    // meet the same verdict.
    EXPECT_EQ(answer.retryAfterSeconds, c.retryAfter) << c.replay;
    EXPECT_TRUE(answer.body["reason"].is_string()) << c.replay;
  }
  EXPECT_EQ(store_.findPlayer(playerId(1)), std::nullopt);
}

// The salts make these two separate runs, so the second is no duplicate. Both have level 10 and
// score 9, which shows that the name changes even when the run does not beat the earlier score.
TEST_F(ServiceTest, ANewNameIsTakenWithTheNextRun) {
  ASSERT_EQ(submit(playerId(1), kSecretA, fakeReplay({.salt = 1}), "Old").status, 200);
  ASSERT_EQ(submit(playerId(1), kSecretA, fakeReplay({.salt = 2}), "New").status, 200);
  EXPECT_EQ(store_.findPlayer(playerId(1))->name, "New");
}

// The board is empty here. A well-formed id that nobody has, such as playerId(7), gives 404, while
// text that is not an id gives 400 before any question of who it is.
TEST_F(ServiceTest, UnknownBoardsPlayersAndBadQueriesAreTold) {
  EXPECT_EQ(service_->readLeaderboard("other-board", {}, "a").status, 404);
  EXPECT_EQ(service_->readLeaderboard("orchard-total-score", {{"limit", "0"}}, "a").status, 400);
  EXPECT_EQ(service_->readLeaderboard("orchard-total-score", {{"around", playerId(7)}}, "a").status,
            404);
  EXPECT_EQ(service_->readPlayer(playerId(7), "a").status, 404);
  EXPECT_EQ(service_->readPlayer("../etc", "a").status, 400);
  EXPECT_EQ(service_->health().status, 200);
}

// The second number of each pair is how many requests pass before a 429: three runs per address,
// two runs per player, two reads per address. nowMs stays empty because the base fixture sets its
// own clock.
class LimitedServiceTest : public ServiceTest {
 protected:
  LimitedServiceTest()
      : ServiceTest({.runsPerAddress = {0.001, 3},
                     .runsPerPlayer = {0.001, 2},
                     .readsPerAddress = {0.001, 2},
                     .nowMs = {}}) {}
};

// The order of the calls is the test, since each one spends from budgets that later lines rely on.
// Adding or moving a submission changes which limit is hit first.
TEST_F(LimitedServiceTest, FloodsAreAnswered429WithRetryAfter) {
  EXPECT_EQ(submit(playerId(1), kSecretA, fakeReplay({.salt = 1})).status, 200);
  // Someone without the secret spends nothing of the player's budget.
  EXPECT_EQ(service_->submitRun(body(playerId(1), kSecretB, "x"), "127.0.0.3").status, 403);
  EXPECT_EQ(service_->submitRun(body(playerId(1), kSecretB, "x"), "127.0.0.3").status, 403);
  EXPECT_EQ(submit(playerId(1), kSecretA, fakeReplay({.salt = 2})).status, 200);
  const ApiResponse player = submit(playerId(1), kSecretA, fakeReplay({.salt = 3}));
  EXPECT_EQ(player.status, 429);  // the player's own budget
  EXPECT_GT(player.retryAfterSeconds, 0);
  // The body "{}" would be a 400, as the next line shows from a fresh address. Getting 429 instead
  // means the address's budget is checked before the body is.
  EXPECT_EQ(service_->submitRun("{}", "127.0.0.1").status, 429);  // the address's budget
  EXPECT_EQ(service_->submitRun("{}", "127.0.0.2").status, 400);  // another address's is whole

  // Reads have a budget of their own: two still pass from the address whose runs are used up, and
  // the third does not.
  EXPECT_EQ(service_->readPlayer(playerId(1), "127.0.0.1").status, 200);
  EXPECT_EQ(service_->readPlayer(playerId(1), "127.0.0.1").status, 200);
  EXPECT_EQ(service_->readPlayer(playerId(1), "127.0.0.1").status, 429);
}

}  // namespace
}  // namespace server::test
