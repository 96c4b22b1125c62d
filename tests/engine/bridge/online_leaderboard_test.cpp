// The shared leaderboard's client against a scripted server: runs survive outages and restarts
// in the outbox, each leaves it once the server answered for it, and the game's calls never wait.
#include "ro/bridge/online_leaderboard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <nlohmann/json.hpp>

#include "bridge_test_support.h"
#include "ro/bridge/desktop_bridge.h"
#include "ro/bridge/run_refusal.h"
#include "ro/forwarding_file_ops.h"

namespace ro::bridge {
namespace {

using namespace std::chrono_literals;
using testing::Messages;
using testing::TempDir;

// Answers each request with what the test says; keeps the requests it was given.
class ScriptedServer final : public LeaderboardTransport {
 public:
  // One exchange as the client asked for it; the body is empty for a get.
  struct Request {
    std::string url;
    std::string body;
  };

  HttpReply get(const std::string& url) override { return answer(url, ""); }
  HttpReply postJson(const std::string& url, const std::string& body) override {
    return answer(url, body);
  }
  // Nothing to interrupt: an answer returns as soon as the mutex is free.
  void cancel() override {}

  // Takes the lock because the client's thread reads the status and body while the test changes
  // the script.
  void answerRunsWith(int status, std::string body = "{}") {
    std::lock_guard lock(mutex);
    runStatus = status;
    runBody = std::move(body);
  }
  // Returns a copy, so the test can look through it while the client's thread adds more.
  std::vector<Request> requests() {
    std::lock_guard lock(mutex);
    return log;
  }
  // Picks the replays out of the posted runs, repeats included, in the order they arrived. It
  // takes no lock itself: requests() does, and locking this mutex twice on one thread would be an
  // error.
  std::vector<std::string> replaysPosted() {
    std::vector<std::string> replays;
    for (const Request& r : requests()) {
      if (r.url.ends_with("/v1/runs")) replays.push_back(nlohmann::json::parse(r.body)["replay"]);
    }
    return replays;
  }

  // Open to the tests so that one can hold it and leave every exchange hanging.
  std::mutex mutex;
  // A status of 0 stands for no answer at all, as when the server cannot be reached.
  int runStatus = 200;
  std::string runBody = "{}";
  int boardStatus = 200;
  std::string topBody, aroundBody;
  std::vector<Request> log;

 private:
  // Logs the request before choosing the reply, so failed attempts are counted too. Posted runs
  // have their own reply; of the other requests, those with "around=" in the address get the
  // neighbourhood and the rest get the top list.
  HttpReply answer(const std::string& url, const std::string& body) {
    std::lock_guard lock(mutex);
    log.push_back({url, body});
    if (url.ends_with("/v1/runs")) return {runStatus, runBody};
    if (url.find("around=") != std::string::npos) return {boardStatus, aroundBody};
    return {boardStatus, topBody};
  }
};

const PlayerIdentity kYou{std::string(32, '1'), std::string(64, '2')};

// The client owns its transport; the test keeps talking to the same script.
std::unique_ptr<LeaderboardTransport> talkingTo(std::shared_ptr<ScriptedServer> server) {
  struct Shared final : LeaderboardTransport {
    std::shared_ptr<ScriptedServer> server;
    HttpReply get(const std::string& url) override { return server->get(url); }
    HttpReply postJson(const std::string& url, const std::string& body) override {
      return server->postJson(url, body);
    }
    void cancel() override {}
  };
  auto shared = std::make_unique<Shared>();
  shared->server = std::move(server);
  return shared;
}

class OnlineLeaderboardTest : public ::testing::Test {
 protected:
  std::unique_ptr<OnlineLeaderboard> connect(std::shared_ptr<ScriptedServer> server) {
    // This player, as an earlier start kept it.
    if (!std::filesystem::exists(dir_ / "player.txt")) {
      testing::writeFile(dir_ / "player.txt", playerRecordText(kYou));
    }
    return std::make_unique<OnlineLeaderboard>(
        OnlineLeaderboardOptions{.serverUrl = "http://127.0.0.1:1/",
                                 .leaderboardId = "orchard total",
                                 .playerName = "Robo",
                                 .dataDir = dir_.path(),
                                 .ops = nullptr,
                                 .transport = talkingTo(std::move(server)),
                                 .sink = messages_.sink(),
                                 .firstRetry = 20ms,
                                 .longestRetry = 80ms});
  }

  TempDir dir_;
  Messages messages_;
  std::shared_ptr<ScriptedServer> server_ = std::make_shared<ScriptedServer>();
};

TEST_F(OnlineLeaderboardTest, ARunPlayedDuringAnOutageIsSentOnceTheServerIsBack) {
  server_->answerRunsWith(0);  // unreachable
  auto online = connect(server_);
  online->submitRun("replay one");
  online->submitRun("replay two");
  // Long enough for several attempts. With two runs waiting, more than two posts prove that at
  // least one was sent again.
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(online->waiting(), 2u);
  EXPECT_GT(server_->replaysPosted().size(), 2u);  // tried, and tried again

  // A server that answers 503 has not judged the run, so the run stays in the outbox just as when
  // nothing answers.
  server_->answerRunsWith(503, R"({"status":503,"reason":"the database cannot be reached"})");
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(online->waiting(), 2u);

  server_->answerRunsWith(200);
  ASSERT_TRUE(online->waitUntilIdle(5s));
  EXPECT_EQ(online->waiting(), 0u);
  // A second RunOutbox on the same folder reads what is on disk, not what the client remembers.
  // The whole outage must also pass without a message.
  EXPECT_TRUE(RunOutbox(posixFileOps(), dir_.path()).pending().empty());
  EXPECT_EQ(messages_.lines, std::vector<std::string>{});
}

TEST_F(OnlineLeaderboardTest, TheOutboxOutlivesTheGameAndTheNextStartSendsIt) {
  server_->answerRunsWith(0);
  {
    auto online = connect(server_);
    online->submitRun("played offline");
    std::this_thread::sleep_for(100ms);
  }  // the game is closed
  EXPECT_EQ(RunOutbox(posixFileOps(), dir_.path()).pending().size(), 1u);

  // A fresh script, so its log holds only what the second client sends. No run is submitted to
  // that client; the one it posts can only come from the folder.
  auto later = std::make_shared<ScriptedServer>();
  auto online = connect(later);
  ASSERT_TRUE(online->waitUntilIdle(5s));
  EXPECT_EQ(later->replaysPosted(), std::vector<std::string>{"played offline"});
}

TEST_F(OnlineLeaderboardTest, WhatTheServerSendsIsTheRunAndTheIdentityAsTheApiSays) {
  auto online = connect(server_);
  online->submitRun("the replay");
  ASSERT_TRUE(online->waitUntilIdle(5s));
  const auto requests = server_->requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].url, "http://127.0.0.1:1/v1/runs");
  const auto body = nlohmann::json::parse(requests[0].body);
  EXPECT_EQ(body["player"], kYou.id);
  EXPECT_EQ(body["secret"], kYou.secret);
  EXPECT_EQ(body["name"], "Robo");
  EXPECT_EQ(body["replay"], "the replay");
}

// A refusal is never the end of a run: a server without its files refused every genuine run,
// and the game deleted them. Whatever the status, the run is kept aside with the reason.
TEST_F(OnlineLeaderboardTest, ARefusedRunIsKeptAsideWithItsReasonInOneLineAndNoSecret) {
  const struct {
    int status;
    std::string body;
    RunRefusal kept;
  } cases[] = {
      {422, R"({"status":422,"reason":"the run is refused: no"})", {422, "the run is refused: no"}},
      {409,
       R"({"status":409,"reason":"first submitted by another player"})",
       {409, "first submitted by another player"}},
      {418, "<html>a status of its own</html>", {418, "status 418"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    TempDir dir;
    Messages messages;
    testing::writeFile(dir / "player.txt", playerRecordText(kYou));
    auto server = std::make_shared<ScriptedServer>();
    server->answerRunsWith(c.status, c.body);
    {
      OnlineLeaderboard online({.serverUrl = "http://127.0.0.1:1",
                                .leaderboardId = "orchard total",
                                .playerName = "Robo",
                                .dataDir = dir.path(),
                                .transport = talkingTo(server),
                                .sink = messages.sink()});
      online.submitRun("forged");
      ASSERT_TRUE(online.waitUntilIdle(5s));
    }
    EXPECT_EQ(server->replaysPosted().size(), 1u);  // not sent again
    const std::string entry = RunOutbox::entryName("forged");
    EXPECT_FALSE(std::filesystem::exists(dir / "outbox" / entry));
    EXPECT_EQ(testing::readFile(dir / "outbox/refused" / entry), "forged");
    EXPECT_EQ(parseRefusal(testing::readFile(dir / refusalFileName(entry))), c.kept);
    ASSERT_EQ(messages.lines.size(), 1u);
    EXPECT_NE(messages.lines[0].find("the leaderboard refused a run"), std::string::npos);
    EXPECT_NE(messages.lines[0].find((dir / "outbox/refused" / entry).string()), std::string::npos)
        << messages.lines[0];
    EXPECT_EQ(messages.lines[0].find(kYou.secret), std::string::npos);
  }
}

// What cannot be sent at all is kept aside with one line each, and the rest goes out. An entry
// with one byte that is not UTF-8 used to abort the game at every start (a JSON exception).
TEST_F(OnlineLeaderboardTest, EntriesThatCannotBeSentAreKeptAsideAndTheRestGoOut) {
  const std::filesystem::path outbox = dir_ / "outbox";
  std::filesystem::create_directories(outbox);
  testing::writeFile(outbox / "00000000000000a1.replay", "robo-orchard replay 1\n\xff\n");
  testing::writeFile(outbox / "00000000000000a2.replay", "");
  testing::writeFile(outbox / "00000000000000a3.replay", "x");
  std::filesystem::resize_file(outbox / "00000000000000a3.replay", std::uintmax_t{300} << 20);
  testing::writeFile(outbox / "00000000000000a4.replay", "a good run\r\n");
  auto online = connect(server_);
  ASSERT_TRUE(online->waitUntilIdle(5s));
  EXPECT_EQ(server_->replaysPosted(), std::vector<std::string>{"a good run\n"});
  ASSERT_EQ(messages_.lines.size(), 3u);
  const char* said[] = {"is not UTF-8 text", "is empty",
                        "is 314572800 bytes, more than the 1048576"};
  for (int i = 0; i < 3; ++i) {
    const std::string entry =
        (outbox / ("00000000000000a" + std::to_string(i + 1) + ".replay")).string();
    EXPECT_NE(messages_.lines[i].find(entry + " " + said[i]), std::string::npos)
        << messages_.lines[i];
    EXPECT_NE(messages_.lines[i].find("kept as " + entry + ".bad-1"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(entry + ".bad-1"));
  }
}

// A run credited to an id the next start no longer knows is lost to the player: nothing goes
// out until the id is on the disk.
TEST_F(OnlineLeaderboardTest, NoRunGoesOutBeforeThePlayersIdIsOnTheDisk) {
  // player.txt's rename fails until the disk lets it; the outbox's go through.
  struct PlayerFileRefused final : ForwardingFileOps {
    std::atomic<bool> refusing{true};
    int rename(const std::string& from, const std::string& to) override {
      if (to.ends_with("/player.txt") && refusing) {
        errno = ENOSPC;
        return -1;
      }
      return ForwardingFileOps::rename(from, to);
    }
  } ops;
  OnlineLeaderboard online({.serverUrl = "http://127.0.0.1:1",
                            .leaderboardId = "orchard total",
                            .playerName = "Robo",
                            .dataDir = dir_.path(),
                            .ops = &ops,
                            .transport = talkingTo(server_),
                            .sink = messages_.sink(),
                            .firstRetry = 20ms,
                            .longestRetry = 80ms});
  online.submitRun("kept before the id");
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(server_->replaysPosted().empty());
  EXPECT_EQ(RunOutbox(posixFileOps(), dir_.path()).pending().size(), 1u);
  ops.refusing = false;  // the next try of the id's save goes through (a second or so)
  ASSERT_TRUE(online.waitUntilIdle(10s));
  EXPECT_EQ(server_->replaysPosted(), std::vector<std::string>{"kept before the id"});
  const auto body = nlohmann::json::parse(server_->requests().back().body);
  EXPECT_EQ(body["player"], parsePlayerRecord(testing::readFile(dir_ / "player.txt"))->id);
  ASSERT_EQ(messages_.lines.size(), 1u);
  EXPECT_NE(messages_.lines[0].find("no run goes to the shared leaderboard until it is"),
            std::string::npos);
}

TEST_F(OnlineLeaderboardTest, TheBoardComesWithTheTopAndTheNeighbourhoodOrNotAtAll) {
  // The two replies differ in the player id: "x" is someone else, while the neighbour carries this
  // client's own id. That match sets the last field of the entry, false for Ann and true for Robo.
  server_->topBody =
      R"({"status":200,"players":12,"entries":[{"rank":1,"player":"x","name":"Ann","total":40}]})";
  server_->aroundBody = R"({"status":200,"entries":[{"rank":7,"player":")" + kYou.id +
                        R"(","name":"Robo","total":9}]})";
  auto online = connect(server_);
  EXPECT_EQ(online->board(), std::nullopt);
  online->refresh();
  ASSERT_TRUE(online->waitUntilIdle(5s));
  const auto board = online->board();
  ASSERT_TRUE(board);
  EXPECT_EQ(board->players, 12);
  EXPECT_EQ(board->top, (std::vector<OnlineEntry>{{1, "Ann", 40, false}}));
  EXPECT_EQ(board->around, (std::vector<OnlineEntry>{{7, "Robo", 9, true}}));
  // The board's id goes into the path encoded.
  EXPECT_NE(server_->requests()[0].url.find("/v1/leaderboards/orchard%20total?limit=10"),
            std::string::npos);

  // A failed refresh clears the board fetched before, so no old standings are shown as current.
  server_->boardStatus = 0;  // the server went away: the game shows its own list again
  online->refresh();
  ASSERT_TRUE(online->waitUntilIdle(5s));
  EXPECT_EQ(online->board(), std::nullopt);
}

TEST_F(OnlineLeaderboardTest, TheGamesCallsReturnAndRunsAreKeptWhileAnExchangeHangs) {
  std::mutex& held = server_->mutex;
  auto online = connect(server_);
  // Declared after the client, so it is released first if the test leaves early; the client's end
  // then does not meet a server that is still held.
  std::unique_lock hang(held);  // every exchange now waits for the test
  online->submitRun("first");
  std::this_thread::sleep_for(50ms);  // the client's thread is inside an exchange
  // Measures the three calls together while the lock is held. Had one of them waited for the
  // exchange, it would not return at all, since only this thread can release the lock.
  const auto start = std::chrono::steady_clock::now();
  online->submitRun("second");
  online->refresh();
  (void)online->board();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 20ms);
  // And the run is kept all the same: the game may end now and lose nothing.
  online->finishSaving();
  // Read from disk while the server still hangs: "second" has been saved although it cannot have
  // been sent.
  const auto kept = RunOutbox(posixFileOps(), dir_.path()).pending();
  EXPECT_NE(std::find(kept.begin(), kept.end(), RunOutbox::entryName("second")), kept.end());
  // Must come before the wait and before replaysPosted(), which takes the same mutex.
  hang.unlock();
  ASSERT_TRUE(online->waitUntilIdle(5s));
  EXPECT_EQ(server_->replaysPosted().size(), 2u);
}

TEST(PlayerFile, MadeOnceKeptAfterAndNeverReplacedWithoutAWord) {
  TempDir dir;
  Messages messages;
  std::optional<PlayerIdentity> first;
  {
    PlayerFile made(dir.path(), {.sink = messages.sink(), .synchronous = true});
    first = made.identity();
    ASSERT_TRUE(first);
    EXPECT_TRUE(made.onDisk());
  }
  EXPECT_EQ(first->id.size(), 32u);
  EXPECT_EQ(first->secret.size(), 64u);
  EXPECT_EQ(std::filesystem::status(dir / "player.txt").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(PlayerFile(dir.path()).identity(), first);
  EXPECT_TRUE(messages.lines.empty());

  // The secret of the id it held is in the kept copy, and the line says how to get it back.
  testing::writeFile(dir / "player.txt", "id=nonsense\n");
  PlayerFile remade(dir.path(), {.sink = messages.sink(), .synchronous = true});
  ASSERT_TRUE(remade.identity());
  EXPECT_NE(remade.identity()->id, first->id);
  EXPECT_EQ(testing::readFile(dir / "player.txt.bad-1"), "id=nonsense\n");
  ASSERT_EQ(messages.lines.size(), 1u);
  EXPECT_NE(messages.lines[0].find("kept as " + (dir / "player.txt.bad-1").string()),
            std::string::npos)
      << messages.lines[0];
  EXPECT_NE(messages.lines[0].find("move it back"), std::string::npos) << messages.lines[0];
  EXPECT_NE(messages.lines[0].find(remade.identity()->id), std::string::npos) << messages.lines[0];
  EXPECT_EQ(messages.lines[0].find(remade.identity()->secret), std::string::npos);
}

TEST(RunOutbox, EntriesAreNamedByTheirReplayAndHalfWrittenOnesAreCleared) {
  TempDir dir;
  std::filesystem::create_directory(dir / "outbox");  // a save of a process long gone
  testing::writeFile(dir / "outbox" / "0123456789abcdef.replay.tmp-999999999-3", "half");
  RunOutbox outbox(posixFileOps(), dir.path(), {.synchronous = true});
  EXPECT_EQ(dir.names(), std::vector<std::string>{"outbox"});
  EXPECT_TRUE(outbox.pending().empty());
  EXPECT_TRUE(std::filesystem::is_empty(dir / "outbox"));

  outbox.add("run a");
  outbox.add("run a");  // the same run once
  outbox.add("run b");
  const auto pending = outbox.pending();
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_EQ(outbox.read(RunOutbox::entryName("run b")), "run b");
  outbox.sent(pending[0]);
  EXPECT_EQ(outbox.pending().size(), 1u);
}

TEST(DesktopBridge, OfflineByDefaultAndAnUnshowableNameIsReplacedWithOneLine) {
  TempDir dir;
  Messages messages;
  // No server address means staying offline in silence, without even creating an identity file.
  DesktopBridge offline({.dataDir = dir.path()});
  offline.goOnline({});
  EXPECT_FALSE(offline.online());
  EXPECT_FALSE(std::filesystem::exists(dir / "player.txt"));  // nobody is made up for nothing
  // An address the client cannot use also leaves the bridge offline, but is reported with the name
  // of the setting to correct.
  offline.goOnline({.serverUrl = "ftp://scores.example.org",
                    .playerName = "",
                    .transport = nullptr,
                    .ops = nullptr,
                    .sink = messages.sink()});
  EXPECT_FALSE(offline.online());
  ASSERT_EQ(messages.lines.size(), 1u);
  EXPECT_NE(messages.lines[0].find("leaderboard-url"), std::string::npos);
  messages.lines.clear();

  DesktopBridge bridge({.dataDir = dir.path()});
  auto server = std::make_unique<ScriptedServer>();
  // The spaces around the name make it unfit to show. The bridge goes online all the same, with
  // one message about the replacement.
  bridge.goOnline({.serverUrl = "http://127.0.0.1:1",
                   .playerName = " spaced ",
                   .transport = std::move(server),
                   .ops = nullptr,
                   .sink = messages.sink()});
  EXPECT_TRUE(bridge.online());
  ASSERT_EQ(messages.lines.size(), 1u);
  EXPECT_NE(messages.lines[0].find("player-name"), std::string::npos);
  messages.lines.clear();

  // Plain http to another machine would carry the secret in the clear: said, and still used.
  DesktopBridge plain({.dataDir = dir.path()});
  plain.goOnline({.serverUrl = "http://scores.example.org",
                  .playerName = "Robo",
                  .transport = std::make_unique<ScriptedServer>(),  // nothing leaves the test
                  .ops = nullptr,
                  .sink = messages.sink()});
  EXPECT_TRUE(plain.online());
  ASSERT_EQ(messages.lines.size(), 1u);
  EXPECT_NE(messages.lines[0].find("unencrypted"), std::string::npos);
}

// An address that only begins like this machine's ("http://localhost.example.org") is another
// machine, and the secret would cross the network in the clear.
TEST(DesktopBridge, PlainHttpToAnyOtherMachineIsToldWhateverItsNameBeginsWith) {
  TempDir dir;
  // The last three cases look local at the front but are not: two host names only begin with a
  // local one, and in the third the part before the @ is a user name, with the real host after it.
  // The https case is remote too, but encrypted, so it stays silent.
  const struct {
    std::string_view url;
    bool told;
  } cases[] = {
      {"http://127.0.0.1:8080", false},       {"http://localhost/", false},
      {"https://scores.example.org", false},  {"http://localhost.example.org", true},
      {"http://127.0.0.1.example.org", true}, {"http://localhost@scores.example.org", true},
  };
  for (const auto& c : cases) {
    // A new list for each address, so the count belongs to that case alone.
    Messages messages;
    DesktopBridge bridge({.dataDir = dir.path()});
    bridge.goOnline({.serverUrl = std::string(c.url),
                     .playerName = "Robo",
                     .transport = std::make_unique<ScriptedServer>(),  // nothing leaves the test
                     .ops = nullptr,
                     .sink = messages.sink()});
    EXPECT_TRUE(bridge.online()) << c.url;
    EXPECT_EQ(messages.lines.size(), c.told ? 1u : 0u) << c.url;
  }
}

}  // namespace
}  // namespace ro::bridge
