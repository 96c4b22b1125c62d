// Whole server processes: started with one command, two of them sharing one PostgreSQL, killed
// with kill -9 under load, and the database restarted under them. Every load here is bounded in
// count and time and talks to 127.0.0.1 only.
#include "server_process.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "auth/sha256.h"
#include "db/leaderboard_store.h"
#include "fake_run.h"
#include "run_load.h"
#include "scratch_postgres.h"
#include "store_fixture.h"
#include "temp_files.h"

namespace server::test {
namespace {

using namespace std::chrono_literals;

TEST(ServerProcess, StartsWithOneCommandOnAnSqliteFile) {
  ro::test::TempDir dir;
  ServerProcess server("sqlite:" + (dir / "board.db").string());
  EXPECT_EQ(httpGet(server.port(), "/v1/health").status, 200);
  const HttpAnswer run = httpPost(server.port(), "/v1/runs", runBody(1, 3));
  EXPECT_EQ(run.status, 200) << run.body;
  EXPECT_EQ(server.terminate(), 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "board.db"));
}

// SIGTERM under load, with clients that used to hold it back for good (a head dripped a byte
// at a time, a body that never ends) or for the whole keep-alive time (an idle kept connection,
// a proxy's pool), and a replay that hangs its verifier: the server ends within 5 s, and every
// run it answered "accepted" is kept.
TEST(ServerProcess, SigtermEndsItWithin5sWhateverClientsDoAndKeepsEveryAcceptedRun) {
  ro::test::TempDir dir;
  const std::string db = "sqlite:" + (dir / "board.db").string();
  std::vector<std::string> args = kNoLimits;
  args.insert(args.end(), {"--listen", "127.0.0.1:" + std::to_string(freePort())});
  auto server = std::make_unique<ServerProcess>(db, args);
  std::vector<RawConnection> hostile;
  for (int i = 0; i < 20; ++i) {
    hostile.emplace_back(server->port(), "127.0.6." + std::to_string(1 + i));
    hostile.back().send("GET /v1/health HTTP/1.1\r\nX-Slow: a");
  }
  hostile.emplace_back(server->port(), "127.0.7.1");
  hostile.back().send("POST /v1/runs HTTP/1.1\r\nContent-Length: 100000\r\n\r\n{");
  HttpClient kept(server->port());
  EXPECT_EQ(kept.get("/v1/health").status, 200);

  std::atomic<bool> stop = false;
  auto list = submitters(4, {server->port()}, stop);
  std::vector<std::thread> threads;
  for (Submitter& s : list) threads.emplace_back(std::ref(s));
  // A replay that hangs its verifier holds a request thread past any drain.
  std::thread hanging([&] {
    const std::string run = nlohmann::json{
        {"player", playerId(99)},
        {"secret", std::string(64, 'a')},
        {"name", "Hang"},
        {"replay", "fake hang"}}.dump();
    httpPost(server->port(), "/v1/runs", run);
  });
  std::this_thread::sleep_for(500ms);
  std::atomic<bool> dripping = true;
  std::thread drip([&] {
    while (dripping) {
      for (auto& connection : hostile) connection.send("a");
      std::this_thread::sleep_for(200ms);
    }
  });
  const auto asked = std::chrono::steady_clock::now();
  EXPECT_EQ(server->terminate(), 0);
  EXPECT_LE(std::chrono::steady_clock::now() - asked, 5s);
  dripping = false;
  drip.join();
  hanging.join();
  // Started again, as a service restart does: the clients' retries get the rest in.
  server = std::make_unique<ServerProcess>(db, args);
  std::this_thread::sleep_for(300ms);
  stop = true;
  for (auto& t : threads) t.join();
  server.reset();
  EXPECT_GT(acceptedCount(list), 20u);
  expectEveryAcceptedRunOnce(*parseDatabaseUrl(db), list);
}

TEST(ServerProcess, KilledUnderLoadItLosesNoAcceptedRunAndCountsNoneTwice) {
  ro::test::TempDir dir;
  const std::string db = "sqlite:" + (dir / "board.db").string();
  const int port = freePort();
  const std::vector<std::string> listen = {"--listen", "127.0.0.1:" + std::to_string(port)};
  std::vector<std::string> args = kNoLimits;
  args.insert(args.end(), listen.begin(), listen.end());
  auto server = std::make_unique<ServerProcess>(db, args);
  std::atomic<bool> stop = false;
  auto list = submitters(6, {port}, stop);
  underLoad(list, stop, [&] {
    server->kill();
    server = std::make_unique<ServerProcess>(db, args);
  });
  server.reset();
  EXPECT_GT(acceptedCount(list), 100u);
  expectEveryAcceptedRunOnce(*parseDatabaseUrl(db), list);
}

class PostgresProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    postgres_ = ScratchPostgres::start();
    if (!postgres_) GTEST_SKIP() << "PostgreSQL is not installed";
  }
  std::unique_ptr<ScratchPostgres> postgres_;
};

TEST_F(PostgresProcessTest, TwoServersShareOneBoardAndOneKilledLosesNothing) {
  std::vector<std::string> args = kNoLimits;
  const int portA = freePort();
  auto argsA = args;
  argsA.insert(argsA.end(), {"--listen", "127.0.0.1:" + std::to_string(portA)});
  auto a = std::make_unique<ServerProcess>(postgres_->url(), argsA);
  ServerProcess b(postgres_->url(), args);
  std::atomic<bool> stop = false;
  auto list = submitters(8, {portA, b.port()}, stop);
  underLoad(list, stop, [&] {
    a->kill();
    a = std::make_unique<ServerProcess>(postgres_->url(), argsA);
  });
  EXPECT_GT(acceptedCount(list), 100u);
  // Either server reads what the other wrote.
  const auto fromA = nlohmann::json::parse(httpGet(portA, "/v1/players/" + playerId(3)).body);
  const auto fromB = nlohmann::json::parse(httpGet(b.port(), "/v1/players/" + playerId(3)).body);
  EXPECT_EQ(fromA, fromB);
  a.reset();
  expectEveryAcceptedRunOnce(*parseDatabaseUrl(postgres_->url()), list);
}

TEST_F(PostgresProcessTest, TheServerRidesOutADatabaseRestart) {
  ServerProcess server(postgres_->url(), kNoLimits);
  std::atomic<bool> stop = false;
  auto list = submitters(4, {server.port()}, stop);
  int healthWhileDown = 0;
  underLoad(list, stop, [&] {
    postgres_->stop();
    healthWhileDown = httpGet(server.port(), "/v1/health").status;
    std::this_thread::sleep_for(1s);
    postgres_->restart();
  });
  EXPECT_EQ(healthWhileDown, 503);
  EXPECT_EQ(httpGet(server.port(), "/v1/health").status, 200);
  int retries = 0;
  for (const Submitter& s : list) {
    EXPECT_EQ(static_cast<int>(s.accepted.size()), s.sent);  // every run got through in the end
    retries += s.retries;
  }
  EXPECT_GT(retries, 0);  // and the outage was felt
  expectEveryAcceptedRunOnce(*parseDatabaseUrl(postgres_->url()), list);
}

}  // namespace
}  // namespace server::test
