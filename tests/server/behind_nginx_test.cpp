// The server as the docs put it on a public machine: Debian's nginx with the project's own site
// file (server/nginx/robo-orchard.conf) and a certificate made here, in front of two servers
// on one scratch PostgreSQL, started with --trust-proxy. The API and the attacks go through
// nginx over TLS, from several loopback addresses as several clients.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "fake_run.h"
#include "http_client.h"
#include "scratch_nginx.h"
#include "scratch_postgres.h"
#include "server_process.h"
#include "store_fixture.h"

namespace server::test {
namespace {

std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class BehindNginxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    postgres_ = ScratchPostgres::start();
    if (!postgres_) GTEST_SKIP() << "PostgreSQL is not installed";
    // Reads: a burst of 6 an address, then one a minute, so the limit shows in a few requests.
    const std::vector<std::string> args = {"--trust-proxy", "--reads-per-address", "0.016/6"};
    a_ = std::make_unique<ServerProcess>(postgres_->url(), args);
    b_ = std::make_unique<ServerProcess>(postgres_->url(), args);
    nginx_ = ScratchNginx::start({a_->port(), b_->port()});
    if (!nginx_) GTEST_SKIP() << "nginx is not installed";
  }

  HttpClient client(const std::string& from) const {
    return HttpClient(nginx_->port(), 10s, nginx_->client(from));
  }
  std::string bothLogs() const { return fileText(a_->requestLog()) + fileText(b_->requestLog()); }

  std::unique_ptr<ScratchPostgres> postgres_;
  std::unique_ptr<ServerProcess> a_, b_;
  std::unique_ptr<ScratchNginx> nginx_;
};

TEST_F(BehindNginxTest, TheApiWorksThroughTheProxyOnEitherServer) {
  HttpClient player = client("127.0.10.1");
  const std::string run = nlohmann::json{{"player", playerId(1)},
                                         {"secret", std::string(64, 'a')},
                                         {"name", "Robo"},
                                         {"replay", fakeReplay({.score = 7})}}
                              .dump();
  const HttpAnswer accepted = player.post("/v1/runs", run);
  EXPECT_EQ(accepted.status, 200) << accepted.body;
  EXPECT_EQ(nlohmann::json::parse(accepted.body)["result"], "accepted");
  EXPECT_EQ(player.post("/v1/runs", run).status, 200);  // the same run again, same answer
  // Both servers answer (nginx takes turns), from the one database.
  for (int i = 0; i < 2; ++i) {
    const HttpAnswer standing = player.get("/v1/players/" + playerId(1));
    EXPECT_EQ(standing.status, 200);
    EXPECT_EQ(nlohmann::json::parse(standing.body)["total"], 7);
  }
  EXPECT_NE(fileText(a_->requestLog()).find("/v1/"), std::string::npos);
  EXPECT_NE(fileText(b_->requestLog()).find("/v1/"), std::string::npos);

  // Only /v1/ is public; every refusal, nginx's own too, is the API's JSON.
  HttpClient other = client("127.0.10.2");
  for (const std::string path : {"/metrics", "/v1/nothing"}) {
    const HttpAnswer answer = other.get(path);
    EXPECT_EQ(answer.status, 404) << path;
    EXPECT_EQ(nlohmann::json::parse(answer.body)["status"], 404) << path;
  }
}

TEST_F(BehindNginxTest, AnAddressAClientWritesItselfIsNeverBelieved) {
  HttpClient forger = client("127.0.11.1");
  EXPECT_EQ(forger.get("/v1/health", {{"X-Forwarded-For", "198.51.100.7"}}).status, 200);
  EXPECT_EQ(forger.get("/v1/health", {{"X-Forwarded-For", "198.51.100.8, 198.51.100.9"}}).status,
            200);
  const std::string logs = bothLogs();
  EXPECT_NE(logs.find(" 127.0.11.1 GET /v1/health 200 "), std::string::npos) << logs;
  EXPECT_EQ(logs.find("198.51.100."), std::string::npos) << logs;
}

// The limits count in the database both servers share: an address gets its burst once, not
// once a server, and writing another address in X-Forwarded-For buys no new one.
TEST_F(BehindNginxTest, RateLimitsHoldAcrossBothServers) {
  HttpClient reader = client("127.0.12.1");
  int allowed = 0, limited = 0;
  for (int i = 0; i < 10; ++i) {
    const HttpAnswer answer = reader.get("/v1/leaderboards/orchard-total-score",
                                         {{"X-Forwarded-For", "198.51.100." + std::to_string(i)}});
    if (answer.status == 200) ++allowed;
    if (answer.status == 429) {
      ++limited;
      EXPECT_GE(std::stoi(answer.header("Retry-After")), 1);
    }
  }
  EXPECT_EQ(allowed, 6);
  EXPECT_EQ(limited, 4);
  EXPECT_EQ(client("127.0.12.2").get("/v1/leaderboards/orchard-total-score").status, 200);
}

TEST_F(BehindNginxTest, AttacksThroughTheProxyAreRefusedAndOthersStillServed) {
  const std::string post = "POST /v1/runs HTTP/1.1\r\nHost: scores.example.org\r\n";
  std::string chunked = post + "Transfer-Encoding: chunked\r\n\r\n";
  for (int i = 0; i < 20; ++i) chunked += "20000\r\n" + std::string(0x20000, ' ') + "\r\n";
  struct Case {
    const char* what;
    std::string bytes;
    int status;
  };
  const Case cases[] = {
      {"a length past the limit", post + "Content-Length: 10000000000\r\n\r\n", 413},
      {"two lengths", post + "Content-Length: 2\r\nContent-Length: 3\r\n\r\n{}", 400},
      {"a negative length", post + "Content-Length: -5\r\n\r\n", 400},
      {"a chunked body past the limit", chunked, 413},
      {"a header past the limit",
       "GET /v1/health HTTP/1.1\r\nHost: x\r\nX: " + std::string(10000, 'x') + "\r\n\r\n", 400},
  };
  for (const Case& c : cases) {
    RawConnection attacker(nginx_->port(), nginx_->client("127.0.13.1"));
    ASSERT_TRUE(attacker.connected());
    attacker.send(c.bytes);
    const HttpAnswer answer = attacker.readAnswer(5s);
    EXPECT_EQ(answer.status, c.status) << c.what;
    if (answer.status != 0) {
      EXPECT_EQ(nlohmann::json::parse(answer.body)["status"], c.status) << c.what;
    }
  }
  // Fifty heads left dripping hold nginx's connections, not the servers': others are served.
  std::vector<RawConnection> dripping;
  for (int i = 0; i < 50; ++i) {
    dripping.emplace_back(nginx_->port(), nginx_->client("127.0.14." + std::to_string(1 + i)));
    dripping.back().send("GET /v1/health HTTP/1.1\r\nX-Slow: a");
  }
  for (int i = 0; i < 3; ++i) {
    for (auto& connection : dripping) connection.send("a");
    EXPECT_EQ(client("127.0.15." + std::to_string(1 + i)).get("/v1/health").status, 200);
  }
}

}  // namespace
}  // namespace server::test
