// The real verifier, the game's own level code in the server's own worker processes, on a run
// the course checker proves: the genuine run is credited with what it scores, and every forgery
// is refused with its reason.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "run_binary.h"
#include "server_process.h"
#include "store_fixture.h"
#include "verify/worker_pool.h"

namespace server::test {
namespace {

using ro::test::readFile;

// The course checker's clearing run of level 10 (every apple, then the gold apple), as the
// replay the game keeps of it.
const std::string& levelTenRun() {
  static const std::string replay = [] {
    ro::test::TempDir dir;
    const auto checked = ro::headless::test::runProgram(
        {RO_TEST_GAME_BINARY, "--check-courses", "--out", (dir / "out").string(), "--level", "10"},
        dir.path());
    EXPECT_EQ(checked.status, 0) << checked.err;
    return readFile(dir / "out" / "level10.replay");
  }();
  return replay;
}

std::string edited(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

WorkerPoolOptions realWorkers() {
  return {.command = {RO_TEST_SERVER_BINARY, "--verify-worker"}, .workers = 2};
}

TEST(GameVerifier, TheCheckersRunIsCreditedWithTheScoreItReaches) {
  WorkerPool pool(realWorkers());
  const Verdict verdict = pool.verify(levelTenRun());
  ASSERT_EQ(verdict.kind, Verdict::Kind::kVerified) << verdict.reason;
  EXPECT_EQ(verdict.run.level, 10);
  EXPECT_EQ(verdict.run.score, 9);
  EXPECT_TRUE(verdict.run.cleared);
  EXPECT_GT(verdict.run.ticks, 800);
  EXPECT_EQ(verdict.run.courseId.size(), 16u);
}

TEST(GameVerifier, EveryForgeryIsRefusedWithItsReason) {
  const std::string run = levelTenRun();
  struct Case {
    const char* forgery;
    std::string replay;
    const char* reason;  // a part of it
  };
  const Case cases[] = {
      {"a higher score claimed", edited(run, "outcome cleared 9", "outcome cleared 8"),
       "does not play as it says"},
      {"a higher score than the level holds",
       edited(run, "outcome cleared 9", "outcome cleared 12"), "cannot be made"},
      {"the run of another level", edited(run, "level 10\n", "level 9\n"),
       "another version of level 9's course"},
      {"another version of the courses", edited(run, "course ", "course 0"), "line 4"},
      {"a touch moved", edited(run, "\n1 down", "\n2 down"), "does not play as it says"},
      {"past the server's tick limit", edited(run, "\nticks ", "\nticks 100"), "past the limit"},
      {"past the format's tick limit", edited(run, "\nticks ", "\nticks 8640"), "line 9"},
      {"cut short", run.substr(0, run.size() / 2), ""},
      {"not a replay", "fake level 10 score 9", ""},
  };
  WorkerPool pool(realWorkers());
  for (const Case& c : cases) {
    const Verdict verdict = pool.verify(c.replay);
    EXPECT_EQ(verdict.kind, Verdict::Kind::kRefused) << c.forgery;
    EXPECT_NE(verdict.reason.find(c.reason), std::string::npos)
        << c.forgery << " gave: " << verdict.reason;
  }
}

TEST(GameVerifier, TheServerCreditsTheGenuineRunAndRefusesTheForgedOnes) {
  ro::test::TempDir dir;
  ServerProcess server("sqlite:" + (dir / "board.db").string(), {}, /*realVerifier=*/true);
  auto submit = [&](int player, const std::string& replay, char secret = 'a') {
    const HttpAnswer answer = httpPost(server.port(), "/v1/runs",
                                       nlohmann::json{{"player", playerId(player)},
                                                      {"secret", std::string(64, secret)},
                                                      {"name", "P" + std::to_string(player)},
                                                      {"replay", replay}}
                                           .dump());
    return std::pair{answer.status, nlohmann::json::parse(answer.body)};
  };
  const auto [status, accepted] = submit(1, levelTenRun());
  ASSERT_EQ(status, 200) << accepted.dump();
  EXPECT_EQ(accepted["score"], 9);
  EXPECT_EQ(accepted["total"], 9);

  EXPECT_EQ(submit(2, edited(levelTenRun(), "outcome cleared 9", "outcome cleared 8")).first, 422);
  EXPECT_EQ(submit(2, levelTenRun()).first, 409);       // another player's run
  EXPECT_EQ(submit(1, levelTenRun(), 'b').first, 403);  // another's secret
  EXPECT_EQ(submit(1, levelTenRun()).second["duplicate"], true);
}

}  // namespace
}  // namespace server::test
