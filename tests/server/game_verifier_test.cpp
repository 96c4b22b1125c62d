// The real verifier, the game's own level code in the server's own worker processes, on a run
// the course checker proves: the genuine run is credited with what it scores, every forgery is
// refused with its reason, a run it cannot look at is not refused, and a play belongs to whoever
// sent it first, whatever the bytes that carry it.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <nlohmann/json.hpp>

#include "api/leaderboard_service.h"
#include "run_binary.h"
#include "server_process.h"
#include "store_fixture.h"
#include "verify/game_run_verifier.h"
#include "verify/worker_pool.h"

namespace server::test {
namespace {

using ro::test::readFile;

// The course checker's clearing run of a level (every apple, then the gold apple), as the replay
// the game keeps of it.
const std::string& checkersRun(int level) {
  static std::map<int, std::string> made;
  if (const auto it = made.find(level); it != made.end()) return it->second;
  ro::test::TempDir dir;
  const auto checked =
      ro::headless::test::runProgram({RO_TEST_GAME_BINARY, "--check-courses", "--out",
                                      (dir / "out").string(), "--level", std::to_string(level)},
                                     dir.path());
  EXPECT_EQ(checked.status, 0) << checked.err;
  return made[level] = readFile(dir / "out" / ("level" + std::to_string(level) + ".replay"));
}
const std::string& levelTenRun() { return checkersRun(10); }
// From a press on the prompt held to tick 330.
const std::string& levelThreeRun() { return checkersRun(3); }

// The replay the game keeps of a headless script's run on `level`.
std::string scriptedRun(int level, const std::string& script) {
  ro::test::TempDir dir;
  ro::test::writeFile(dir / "run.script", script);
  const auto played = ro::headless::test::runProgram(
      {RO_TEST_GAME_BINARY, "--headless", "--script", (dir / "run.script").string(), "--level",
       std::to_string(level), "--clock", "1000", "--data-dir", (dir / "data").string()},
      dir.path());
  EXPECT_EQ(played.status, 0) << played.err;
  return readFile(dir / "data" / "replays" / ("level" + std::to_string(level) + "-last.replay"));
}

std::string edited(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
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
  // Passing another letter for the secret sends the same player id with a different secret.
  auto submit = [&](int player, const std::string& replay, char secret = 'a') {
    const HttpAnswer answer = httpPost(server.port(), "/v1/runs",
                                       nlohmann::json{{"player", playerId(player)},
                                                      {"secret", std::string(64, secret)},
                                                      {"name", "P" + std::to_string(player)},
                                                      {"replay", replay}}
                                           .dump());
    return std::pair{answer.status, nlohmann::json::parse(answer.body)};
  };
  // This has to come first: the 409, the 403 and the duplicate below all rest on player 1 existing
  // and on this run being recorded.
  const auto [status, accepted] = submit(1, levelTenRun());
  ASSERT_EQ(status, 200) << accepted.dump();
  EXPECT_EQ(accepted["score"], 9);
  EXPECT_EQ(accepted["total"], 9);

  // A body in good form whose run does not verify is a 422, not the 400 of a malformed one.
  EXPECT_EQ(submit(2, edited(levelTenRun(), "outcome cleared 9", "outcome cleared 8")).first, 422);
  EXPECT_EQ(submit(2, levelTenRun()).first, 409);       // another player's run
  EXPECT_EQ(submit(1, levelTenRun(), 'b').first, 403);  // another's secret
  // The same replay that is a conflict from player 2 is no error from its owner, who gets an
  // answer marked as a duplicate.
  EXPECT_EQ(submit(1, levelTenRun()).second["duplicate"], true);
}

// A run whose files went from under the server is no verdict on the run: it is unavailable (503,
// tried again), never refused; and the server itself will not start without them.
TEST(GameVerifier, ARunTheServerCannotReplayForWantOfItsFilesIsUnavailable) {
  ro::test::TempDir dir;
  std::filesystem::copy(RO_ASSET_DIR, dir / "assets", std::filesystem::copy_options::recursive);
  const auto verifier = makeGameRunVerifier(dir / "assets");
  ASSERT_EQ(verifier->verify(levelTenRun()).kind, Verdict::Kind::kVerified);
  EXPECT_EQ(gameFilesProblem(dir / "assets"), std::nullopt);

  std::filesystem::remove(dir / "assets/image/apple.png");
  const Verdict verdict = verifier->verify(levelTenRun());
  EXPECT_EQ(verdict.kind, Verdict::Kind::kUnavailable) << verdict.reason;
  EXPECT_NE(verdict.reason.find("image/apple.png"), std::string::npos) << verdict.reason;
  EXPECT_NE(gameFilesProblem(dir / "assets").value_or("").find("image/apple.png is missing"),
            std::string::npos);

  const auto started = ro::headless::test::runProgram(
      {RO_TEST_SERVER_BINARY, "--db", "sqlite:" + (dir / "board.db").string(), "--listen",
       "127.0.0.1:0", "--assets", (dir / "assets").string()},
      dir.path(), {}, std::chrono::seconds(20));
  EXPECT_EQ(started.status, 1);
  EXPECT_NE(started.err.find("the game's files are needed to verify runs: asset image/apple.png "
                             "is missing"),
            std::string::npos)
      << started.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "board.db")) << "refused before anything else";
}

// A replay of the current format with its rules line moved on: not proven false, so not refused.
TEST(GameVerifier, ARunOfRulesTheServerDoesNotPlayIsUnsupported) {
  const auto verifier = makeGameRunVerifier(RO_ASSET_DIR);
  const std::string run = levelTenRun();
  const auto rules = run.find("\nrules ") + 1;
  const Verdict verdict =
      verifier->verify(run.substr(0, rules) + "rules 999999" + run.substr(run.find('\n', rules)));
  EXPECT_EQ(verdict.kind, Verdict::Kind::kUnsupported) << verdict.reason;
  EXPECT_NE(verdict.reason.find("line 2: a run of rules version 999999"), std::string::npos)
      << verdict.reason;
}

// The same run written in format 1: no rules line (version 1), no state hashes.
std::string inFormatOne(std::string text) {
  text = edited(text, "robo-orchard replay 2\n", "robo-orchard replay 1\n");
  const auto rules = text.find("\nrules ");
  text.erase(rules + 1, text.find('\n', rules + 1) - rules);
  return text.substr(0, text.find("hashes "));
}

// The event lines of a replay edited by `edit`, and the count made to match.
std::string withEvents(const std::string& text,
                       const std::function<std::string(std::string)>& edit) {
  const auto count = text.find("\nevents ") + 1;
  const auto first = text.find('\n', count) + 1;
  const auto hashes = text.find("hashes ", first);
  const std::string old =
      text.substr(first, (hashes == std::string::npos ? text.size() : hashes) - first);
  const std::string events = edit(old);
  const long lines = std::count(events.begin(), events.end(), '\n');
  return text.substr(0, count) + "events " + std::to_string(lines) + "\n" + events +
         (hashes == std::string::npos ? "" : text.substr(hashes));
}

// The level 2 run let go of only in the second between its loss and its panel.
const std::string& letGoAfterTheLoss() {
  static const std::string replay =
      scriptedRun(2, "tap 400 240\ntick 300\ndown 400 240\ntick 118\nup 400 240\nwait 14\n");
  return replay;
}

struct PlayEdit {
  const char* name;
  const std::string& (*base)();
  std::function<std::string(std::string)> edit;
};

std::string anotherSeed(std::string t) { return edited(t, "\nseed 1000\n", "\nseed 1700000123\n"); }
std::string storeValues(std::string t) {
  t = edited(t, "\nsound 0\n", "\nsound 1\n");
  t = edited(t, "\nattempt 0\n", "\nattempt 7\n");
  return edited(t, "\nbest 0\n", "\nbest 5\n");
}
// Level 3's second press, and its release, somewhere else on the screen, with another id.
std::string pressElsewhere(std::string t) {
  t = edited(t, "\n382 down 0 400 240\n", "\n382 down 3 12.5 300\n");
  return edited(t, "\n404 up 0 400 240\n", "\n404 up 3 799 0.25\n");
}
// A tick without elapsed time while the robot flies and no timer of the play is pending.
std::string stillTickInFlight(std::string t) {
  return withEvents(t, [](std::string e) { return edited(e, "330 up", "200 resume\n330 up"); });
}

const PlayEdit kSamePlay[] = {
    {"another seed", levelThreeRun, anotherSeed},
    {"another sound setting, attempt and best", levelThreeRun, storeValues},
    {"a press elsewhere, with another touch id", levelThreeRun, pressElsewhere},
    {"an extra tick without elapsed time", levelThreeRun, stillTickInFlight},
    {"the last release, after the loss, left out", letGoAfterTheLoss,
     [](std::string t) {
       return withEvents(t, [](std::string e) { return edited(e, "420 up 0 400 240\n", ""); });
     }},
    {"the same run in format 1", levelThreeRun, inFormatOne},
    {"a tick without time after the loss, the panel a tick later (format 1)", letGoAfterTheLoss,
     [](std::string t) {
       t = withEvents(inFormatOne(t),
                      [](std::string e) { return edited(e, "420 up", "400 resume\n420 up"); });
       return edited(t, "\nticks 450\n", "\nticks 451\n");
     }},
    {"all of it at once", levelThreeRun,
     [](std::string t) {
       return inFormatOne(stillTickInFlight(pressElsewhere(storeValues(anotherSeed(t)))));
     }},
};

// Every edit of a field that does not change the play: the verifier finds the same play, another
// player is answered 409, and the player who sent it first as the first time.
TEST(PlayIdentity, EveryEditThatDoesNotChangeThePlayIsTheFirstSendersPlay) {
  ro::test::TempDir dir;
  LeaderboardStore store({Dialect::kSqlite, (dir / "board.db").string()});
  const auto verifier = makeGameRunVerifier(RO_ASSET_DIR);
  LeaderboardService service(store, *verifier,
                             {.runsPerAddress = {1e9, 1e9},
                              .runsPerPlayer = {1e9, 1e9},
                              .readsPerAddress = {1e9, 1e9},
                              .nowMs = {}});
  auto submit = [&](int player, const std::string& replay) {
    return service.submitRun(nlohmann::json{{"player", playerId(player)},
                                            {"secret", std::string(64, 'a' + player)},
                                            {"name", "P" + std::to_string(player)},
                                            {"replay", replay}}
                                 .dump(),
                             "127.0.0.1");
  };
  for (const auto base : {levelThreeRun, letGoAfterTheLoss}) {
    const ApiResponse first = submit(1, base());
    ASSERT_EQ(first.status, 200) << first.body.dump();
  }
  for (const PlayEdit& c : kSamePlay) {
    SCOPED_TRACE(c.name);
    const std::string copy = c.edit(c.base());
    ASSERT_NE(copy, c.base());
    const Verdict original = verifier->verify(c.base());
    const Verdict verdict = verifier->verify(copy);
    ASSERT_EQ(verdict.kind, Verdict::Kind::kVerified) << verdict.reason;
    EXPECT_EQ(verdict.run.play, original.run.play);
    EXPECT_EQ(verdict.run.play.size(), 64u);

    const ApiResponse copier = submit(2, copy);
    EXPECT_EQ(copier.status, 409) << copier.body.dump();
    const ApiResponse owner = submit(1, copy);
    EXPECT_EQ(owner.status, 200) << owner.body.dump();
    EXPECT_EQ(owner.body["duplicate"], true);
    EXPECT_EQ(owner.body["play"], original.run.play);
  }
  EXPECT_EQ(store.findPlayer(playerId(2)), std::nullopt);

  // A play of its own, with the same outcome, is another run: the next player's.
  const std::string other =
      scriptedRun(2, "tap 400 240\ntick 250\ndown 400 240\ntick 168\nup 400 240\nwait 14\n");
  ASSERT_NE(other.find("\noutcome lost 0\n"), std::string::npos) << other;
  const Verdict verdict = verifier->verify(other);
  ASSERT_EQ(verdict.kind, Verdict::Kind::kVerified) << verdict.reason;
  EXPECT_NE(verdict.run.play, verifier->verify(letGoAfterTheLoss()).run.play);
  EXPECT_EQ(submit(2, other).status, 200);
}

}  // namespace
}  // namespace server::test
