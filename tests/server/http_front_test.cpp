// The HTTP side on a real socket of 127.0.0.1: routes, CORS, JSON for every error, and what a
// hostile client can do to it: heads and bodies over their limits or malformed, heads and
// bodies dripped a byte at a time, connections held open by the hundred, a stop with all of
// that going on. The limits are small here so that each fault shows within a second.
#include "http/http_front.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "fake_run.h"
#include "http/client_address.h"
#include "http/request_log.h"
#include "http_client.h"
#include "metrics/server_metrics.h"
#include "store_fixture.h"

namespace server::test {
namespace {

using Clock = std::chrono::steady_clock;

HttpLimits smallLimits() {
  return {.maxBodyBytes = 4096,
          .maxHeadBytes = 2048,
          .maxHeaderFields = 20,
          .bodyMemoryBytes = 4 * 4096,
          .idleTimeout = 400ms,
          .headTimeout = 600ms,
          .bodyTimeout = 600ms,
          .bodyBytesPerSecond = 1 << 30,
          .writeTimeout = 1000ms,
          .drainTimeout = 800ms,
          .connectionsPerAddress = 4};
}

// A front on a free port of 127.0.0.1 over a fresh board, serving on a thread of its own.
class HttpFrontTest : public ::testing::Test {
 protected:
  void SetUp() override { start(smallLimits()); }
  void TearDown() override { stopFront(); }

  void start(HttpLimits limits, std::vector<std::string> cors = {"https://web.example"}) {
    logFd_ = ::open((dir_ / "requests.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    log_ = std::make_unique<RequestLog>(logFd_);
    front_ = std::make_unique<HttpFront>(service_, HttpOptions{.threads = 4,
                                                               .corsOrigins = std::move(cors),
                                                               .limits = limits,
                                                               .metrics = &metrics_,
                                                               .log = log_.get()});
    ASSERT_TRUE(front_->bind("127.0.0.1", 0));
    serving_ = std::thread([this] { drained_ = front_->serve(); });
  }
  // The time serve() took to return after stop().
  Clock::duration stopFront() {
    if (!front_) return {};
    const auto asked = Clock::now();
    front_->stop();
    serving_.join();
    const auto took = Clock::now() - asked;
    front_.reset();
    ::close(logFd_);
    return took;
  }
  int port() const { return front_->port(); }

  std::string runBody(int player, int score) const {
    return nlohmann::json{{"player", playerId(player)},
                          {"secret", std::string(64, 'a')},
                          {"name", "Robo"},
                          {"replay", fakeReplay({.score = score, .salt = player})}}
        .dump();
  }

  ro::test::TempDir dir_;
  LeaderboardStore store_{{Dialect::kSqlite, (dir_ / "board.db").string()}};
  FakeVerifier verifier_;
  LeaderboardService service_{store_, verifier_, {}};
  ServerMetrics metrics_;
  int logFd_ = -1;
  std::unique_ptr<RequestLog> log_;
  std::unique_ptr<HttpFront> front_;
  std::thread serving_;
  bool drained_ = false;
};

TEST_F(HttpFrontTest, EveryRouteAnswersJsonAndEveryErrorHasAStatusAndAReason) {
  struct Case {
    const char* method;
    std::string path;
    std::string body;
    int status;
  };
  const Case cases[] = {
      {"GET", "/v1/health", "", 200},
      {"GET", "/v1/leaderboards/orchard-total-score?limit=3", "", 200},
      {"GET", "/v1/leaderboards/orchard-total-score?limit=nope", "", 400},
      {"GET", "/v1/leaderboards/orchard-total-score?limit=%zz", "", 400},
      {"GET", "/v1/leaderboards/orchard%2Dtotal%2Dscore?limit=%33", "", 200},
      {"GET", "/v1/leaderboards/nope", "", 404},
      {"GET", "/v1/players/" + playerId(1), "", 404},
      {"GET", "/v1/players/" + playerId(1) + "/more", "", 404},
      {"GET", "/v1/nothing", "", 404},
      {"POST", "/v1/runs", "{", 400},
      {"POST", "/v1/runs", std::string(5000, ' '), 413},
      {"GET", "/v1/runs", "", 404},
      {"DELETE", "/v1/health", "", 404},
  };
  HttpClient client(port());
  for (const Case& c : cases) {
    const HttpAnswer answer = c.method == std::string("POST")
                                  ? client.post(c.path, c.body)
                                  : client.request(c.method, c.path, "", {});
    ASSERT_NE(answer.status, 0) << c.path;
    EXPECT_EQ(answer.status, c.status) << c.method << " " << c.path;
    EXPECT_EQ(answer.header("Content-Type"), "application/json") << c.path;
    const auto body = nlohmann::json::parse(answer.body);
    EXPECT_EQ(body["status"], c.status) << c.path;
    if (c.status != 200) {
      EXPECT_TRUE(body["reason"].is_string()) << c.path;
    }
  }
}

TEST_F(HttpFrontTest, TheWebBuildsOriginMayCallAndOthersAreNotTold) {
  HttpClient client(port());
  const auto preflight = client.request(
      "OPTIONS", "/v1/runs", "",
      {{"Origin", "https://web.example"}, {"Access-Control-Request-Method", "POST"}});
  EXPECT_EQ(preflight.status, 204);
  EXPECT_EQ(preflight.header("Access-Control-Allow-Origin"), "https://web.example");
  EXPECT_NE(preflight.header("Access-Control-Allow-Methods").find("POST"), std::string::npos);
  EXPECT_EQ(preflight.header("Access-Control-Allow-Headers"), "Content-Type");

  const auto allowed = client.get("/v1/health", {{"Origin", "https://web.example"}});
  EXPECT_EQ(allowed.header("Access-Control-Allow-Origin"), "https://web.example");
  const auto other = client.get("/v1/health", {{"Origin", "https://evil.example"}});
  EXPECT_EQ(other.header("Access-Control-Allow-Origin"), "");
  // A refusal made before any route is read by the page too.
  const auto tooLarge =
      client.post("/v1/runs", std::string(5000, ' '), {{"Origin", "https://web.example"}});
  EXPECT_EQ(tooLarge.status, 413);
  EXPECT_EQ(tooLarge.header("Access-Control-Allow-Origin"), "https://web.example");
}

TEST_F(HttpFrontTest, ARunTravelsTheWholeWayAndIsLoggedWithoutItsSecret) {
  HttpClient client(port());
  const auto run = client.post("/v1/runs", runBody(1, 4));
  EXPECT_EQ(run.status, 200) << run.body;
  EXPECT_EQ(nlohmann::json::parse(run.body)["result"], "accepted");
  // curl asks before it sends a large body: the answer comes after a 100 Continue.
  const auto asked = client.post("/v1/runs", runBody(2, 5), {{"Expect", "100-continue"}});
  EXPECT_EQ(asked.status, 200) << asked.body;
  const auto player = client.get("/v1/players/" + playerId(1));
  EXPECT_EQ(nlohmann::json::parse(player.body)["total"], 4);
  stopFront();

  std::ifstream in(dir_ / "requests.log");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find(" 127.0.0.1 POST /v1/runs 200 "), std::string::npos) << lines[0];
  EXPECT_NE(lines[2].find(" GET /v1/players/{id} 200 "), std::string::npos) << lines[2];
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find(std::string(64, 'a')), std::string::npos) << line;  // the secret
    EXPECT_EQ(line.find(playerId(1)), std::string::npos) << line;
  }
}

TEST_F(HttpFrontTest, MetricsCountRequestsByRouteAndStatusAndVerificationsAndTheDatabase) {
  HttpClient client(port());
  client.get("/v1/health");
  client.get("/v1/nothing");
  client.post("/v1/runs", std::string(5000, ' '));
  // The 413 closed its connection; the front counts the close as it finishes it, which may be
  // just after the next connection's request is read.
  auto metrics = client.get("/metrics");
  for (int wait = 0; wait < 100 && metrics.body.find("robo_orchard_http_connections 1\n") ==
                                       std::string::npos;
       ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    metrics = client.get("/metrics");
  }
  EXPECT_EQ(metrics.status, 200);
  EXPECT_EQ(metrics.header("Content-Type"), "text/plain; version=0.0.4; charset=utf-8");
  for (const char* series : {
           R"(robo_orchard_http_requests_total{method="GET",route="/v1/health",status="200"} 1)",
           R"(robo_orchard_http_requests_total{method="GET",route="unknown",status="404"} 1)",
           R"(robo_orchard_http_requests_total{method="POST",route="-",status="413"} 1)",
           "robo_orchard_http_connections 1",
           "robo_orchard_verify_queue 0",
       }) {
    EXPECT_NE(metrics.body.find(series), std::string::npos) << series << "\n" << metrics.body;
  }
}

// Raw requests a client may write, each answered before its body is read (or with nothing more
// read than its limit), and the connection closed after the refusal.
TEST_F(HttpFrontTest, MalformedAndOversizedHeadsAndBodiesAreRefusedAndTheConnectionClosed) {
  const std::string post = "POST /v1/runs HTTP/1.1\r\nHost: x\r\n";
  std::string manyFields = "GET /v1/health HTTP/1.1\r\n";
  for (int i = 0; i < 30; ++i) manyFields += "X-F" + std::to_string(i) + ": 1\r\n";
  std::string chunkedTooLarge = post + "Transfer-Encoding: chunked\r\n\r\n";
  for (int i = 0; i < 5; ++i) chunkedTooLarge += "400\r\n" + std::string(1024, ' ') + "\r\n";
  struct Case {
    const char* what;
    std::string bytes;
    int status;
  };
  const Case cases[] = {
      {"a length past the limit, no body sent", post + "Content-Length: 10000000000\r\n\r\n", 413},
      {"a negative length", post + "Content-Length: -5\r\n\r\n", 400},
      {"a length that is no number", post + "Content-Length: 12abc\r\n\r\n", 400},
      {"two equal lengths", post + "Content-Length: 2\r\nContent-Length: 2\r\n\r\n{}", 400},
      {"two lengths", post + "Content-Length: 2\r\nContent-Length: 3\r\n\r\n{}", 400},
      {"a list of lengths", post + "Content-Length: 2, 2\r\n\r\n{}", 400},
      {"a length and chunked", post + "Content-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n",
       400},
      {"another transfer coding", post + "Transfer-Encoding: gzip\r\n\r\n", 400},
      {"a chunked body past the limit", chunkedTooLarge, 413},
      {"a broken chunk", post + "Transfer-Encoding: chunked\r\n\r\nzz\r\n", 400},
      {"too many header fields", manyFields + "\r\n", 431},
      {"a header past the head's limit",
       "GET /v1/health HTTP/1.1\r\nX: " + std::string(3000, 'x') + "\r\n\r\n", 431},
      {"an endless header line", "GET /v1/health HTTP/1.1\r\nX: " + std::string(3000, 'x'), 431},
      {"no request line", "hello\r\n\r\n", 400},
      {"a target that is no path", "GET http://x/v1/health HTTP/1.1\r\n\r\n", 400},
  };
  for (const Case& c : cases) {
    RawConnection connection(port());
    connection.send(c.bytes);
    const HttpAnswer answer = connection.readAnswer(2s);
    EXPECT_EQ(answer.status, c.status) << c.what;
    if (answer.status != 0) {
      EXPECT_TRUE(nlohmann::json::parse(answer.body)["reason"].is_string()) << c.what;
      EXPECT_EQ(answer.header("Connection"), "close") << c.what;
    }
    EXPECT_TRUE(connection.closedWithin(2s)) << c.what;
  }
}

// Each deadline is on the whole head or body: a byte every 100 ms keeps every read short but
// does not keep the connection.
TEST_F(HttpFrontTest, HeadsAndBodiesDrippedAByteAtATimeAreCutOffAtTheirDeadline) {
  struct Case {
    const char* what;
    std::string start;  // sent at once
    char drip;          // then one of these every 100 ms
  };
  const Case cases[] = {
      {"a head", "GET /v1/health HTTP/1.1\r\nX-Slow: ", 'a'},
      {"a body", "POST /v1/runs HTTP/1.1\r\nContent-Length: 4000\r\n\r\n", ' '},
      {"a chunked body", "POST /v1/runs HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nfff\r\n",
       ' '},
  };
  for (const Case& c : cases) {
    RawConnection connection(port());
    connection.send(c.start);
    const auto start = Clock::now();
    bool open = true;
    while (open && Clock::now() - start < 3s) {
      std::this_thread::sleep_for(100ms);
      open = connection.send(std::string(1, c.drip)) && !connection.closedWithin(1ms);
    }
    EXPECT_FALSE(open) << c.what << " was still taken after 3 s";
    EXPECT_LT(Clock::now() - start, 1500ms) << c.what;
  }
  // A kept connection with no request is closed too, and so is one that never sends a byte.
  RawConnection silent(port());
  RawConnection idle(port());
  idle.send("GET /v1/health HTTP/1.1\r\n\r\n");
  EXPECT_EQ(idle.readAnswer(1s).status, 200);
  EXPECT_TRUE(idle.closedWithin(1500ms));
  EXPECT_TRUE(silent.closedWithin(1500ms));
}

// The fault that took the old front down: connections that hold on (dripping their heads, or
// kept alive with a request now and then) by the hundred, and the server still answers others
// at once.
TEST_F(HttpFrontTest, AHundredDrippingAndAHundredKeptConnectionsDoNotKeepOthersWaiting) {
  stopFront();
  HttpLimits limits = smallLimits();
  limits.headTimeout = 20s;
  limits.idleTimeout = 20s;
  start(limits);
  std::vector<RawConnection> dripping, kept;
  for (int i = 0; i < 100; ++i) {
    // Four from each address, the cap: 50 addresses of the loopback network.
    const std::string from = "127.0.1." + std::to_string(1 + i / 4);
    dripping.emplace_back(port(), from);
    dripping.back().send("GET /v1/health HTTP/1.1\r\nX-Slow: ");
    kept.emplace_back(port(), "127.0.2." + std::to_string(1 + i / 4));
    kept.back().send("GET /v1/health HTTP/1.1\r\n\r\n");
  }
  for (auto& connection : kept) EXPECT_EQ(connection.readAnswer(2s).status, 200);
  for (int round = 0; round < 3; ++round) {
    for (auto& connection : dripping) connection.send("a");
    const auto asked = Clock::now();
    EXPECT_EQ(httpGet(port(), "/v1/health").status, 200);
    EXPECT_LT(Clock::now() - asked, 1s);
  }
  // The stop does not wait for any of them.
  EXPECT_LT(stopFront(), 1500ms);
  EXPECT_TRUE(drained_);
}

TEST_F(HttpFrontTest, AnAddressHoldsAtMostItsCapOfConnections) {
  std::vector<RawConnection> held;
  for (int i = 0; i < 4; ++i) held.emplace_back(port(), "127.0.3.1");
  RawConnection fifth(port(), "127.0.3.1");
  EXPECT_TRUE(fifth.closedWithin(1s));
  RawConnection otherAddress(port(), "127.0.3.2");
  otherAddress.send("GET /v1/health HTTP/1.1\r\n\r\n");
  EXPECT_EQ(otherAddress.readAnswer(1s).status, 200);
  held.pop_back();
  std::this_thread::sleep_for(100ms);  // the server sees the close
  RawConnection again(port(), "127.0.3.1");
  again.send("GET /v1/health HTTP/1.1\r\n\r\n");
  EXPECT_EQ(again.readAnswer(1s).status, 200);
  EXPECT_NE(httpGet(port(), "/metrics")
                .body.find(R"(robo_orchard_http_connections_refused_total{reason="address"} 1)"),
            std::string::npos);
}

// Bodies held at once are bounded all together: past the budget a request is told to come
// back, and once one upload ends the next is taken.
TEST_F(HttpFrontTest, UploadsPastTheBodyBudgetAreToldToComeBackLater) {
  std::vector<RawConnection> uploads;
  for (int i = 0; i < 4; ++i) {
    uploads.emplace_back(port(), "127.0.4." + std::to_string(i + 1));
    uploads.back().send("POST /v1/runs HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n");
  }
  std::this_thread::sleep_for(100ms);
  RawConnection late(port(), "127.0.4.9");
  late.send("POST /v1/runs HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}");
  const HttpAnswer refused = late.readAnswer(1s);
  EXPECT_EQ(refused.status, 503);
  EXPECT_EQ(refused.header("Retry-After"), "1");
  uploads.front().send("2\r\n{}\r\n0\r\n\r\n");
  EXPECT_EQ(uploads.front().readAnswer(1s).status, 400);  // "{}" is not a run
  EXPECT_EQ(HttpClient(port()).post("/v1/runs", "{}").status, 400);
}

TEST_F(HttpFrontTest, PipelinedRequestsAreAnsweredInOrder) {
  RawConnection connection(port());
  connection.send(
      "GET /v1/health HTTP/1.1\r\n\r\nGET /v1/nothing HTTP/1.1\r\n\r\n"
      "GET /v1/health HTTP/1.1\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(connection.readAnswer(1s).status, 200);
  EXPECT_EQ(connection.readAnswer(1s).status, 404);
  EXPECT_EQ(connection.readAnswer(1s).status, 200);
  EXPECT_TRUE(connection.closedWithin(1s));
}

// stop() ends serve() within its drain whatever clients do, and a request that had come whole
// is answered first.
TEST_F(HttpFrontTest, StopDrainsWithinItsDeadlineAndFinishesTheRequestsUnderWay) {
  std::vector<RawConnection> hostile;
  for (int i = 0; i < 3; ++i) {
    hostile.emplace_back(port(), "127.0.5.1");  // a head never finished
  }
  hostile[0].send("GET /v1/health HTTP/1.1\r\nX-Slow: ");
  hostile[1].send("POST /v1/runs HTTP/1.1\r\nContent-Length: 4000\r\n\r\n{");  // a body, slow
  HttpClient kept(port());
  EXPECT_EQ(kept.get("/v1/health").status, 200);  // kept alive, idle
  RawConnection answered(port(), "127.0.5.2");
  const std::string run = runBody(3, 6);
  answered.send("POST /v1/runs HTTP/1.1\r\nContent-Length: " + std::to_string(run.size()) +
                "\r\n\r\n" + run.substr(0, 10));
  std::this_thread::sleep_for(100ms);

  std::thread stopping([this] { EXPECT_LT(stopFront(), 2s); });
  std::this_thread::sleep_for(100ms);
  answered.send(run.substr(10));  // the body's end comes while the front drains
  const HttpAnswer answer = answered.readAnswer(2s);
  stopping.join();
  EXPECT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answer.header("Connection"), "close");
  EXPECT_TRUE(drained_);
  EXPECT_TRUE(store_.standing(playerId(3)).has_value());
  for (auto& connection : hostile) EXPECT_TRUE(connection.closedWithin(100ms));
}

TEST(ClientAddress, TheForwardedAddressIsBelievedOnlyOnAConnectionFromTheProxy) {
  struct Case {
    bool trustProxy;
    std::vector<std::string> proxies;
    const char* peer;
    const char* forwardedFor;
    const char* client;
  };
  const Case cases[] = {
      {false, {}, "127.0.0.1", "203.0.113.7", "127.0.0.1"},   // not behind a proxy
      {true, {}, "127.0.0.1", "203.0.113.7", "203.0.113.7"},  // loopback is the proxy
      {true, {}, "::1", "2001:db8::7", "2001:db8::7"},
      {true, {}, "198.51.100.2", "203.0.113.7", "198.51.100.2"},            // a client writing it
      {true, {}, "127.0.0.1", "198.51.100.9, 203.0.113.7", "203.0.113.7"},  // the proxy's entry
      {true, {}, "127.0.0.1", "203.0.113.7, not-an-address", "127.0.0.1"},
      {true, {}, "127.0.0.1", "", "127.0.0.1"},
      {true, {}, "::ffff:127.0.0.1", " 203.0.113.7 ", "203.0.113.7"},
      {true, {"10.0.0.0/8"}, "10.1.2.3", "203.0.113.7", "203.0.113.7"},
      {true, {"10.0.0.0/8"}, "127.0.0.1", "203.0.113.7", "127.0.0.1"},
      {true, {"10.0.0.5"}, "10.0.0.6", "203.0.113.7", "10.0.0.6"},
  };
  for (const Case& c : cases) {
    const ClientAddress addresses(c.trustProxy, c.proxies);
    EXPECT_EQ(addresses.of(boost::asio::ip::make_address(c.peer), c.forwardedFor), c.client)
        << c.peer << " " << c.forwardedFor;
  }
  EXPECT_TRUE(isAddressOrNetwork("fd00::/8"));
  EXPECT_FALSE(isAddressOrNetwork("10.0.0.0/33"));
  EXPECT_FALSE(isAddressOrNetwork("proxy.example"));
}

}  // namespace
}  // namespace server::test
