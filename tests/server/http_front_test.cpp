// The HTTP side on a real socket of 127.0.0.1: routes, CORS, the size limit, and JSON for every
// error, the library's own included.
#include "http/http_front.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "fake_run.h"
#include "store_fixture.h"

namespace server::test {
namespace {

// Starts an HTTP front on a local socket for each test and calls it through a client, so a request
// passes through the real routes, the service and a SQLite store in a temporary folder, with a
// fake verifier in place of the game's. The front serves on its own thread while the test body
// plays the client. The members are declared in the order they are built from one another, from
// the folder to the store, the service and the front, and this order must be kept.
class HttpFrontTest : public ::testing::Test {
 protected:
  HttpFrontTest() {
    // Port 0 lets the system choose a free port. Binding comes before the thread starts, so port()
    // is settled when the client asks for it.
    EXPECT_TRUE(front_.bind("127.0.0.1", 0));
    thread_ = std::thread([this] { front_.serve(); });
    client_ = std::make_unique<httplib::Client>("127.0.0.1", front_.port());
    client_->set_read_timeout(10);
  }
  ~HttpFrontTest() override {
    // join() waits for serve() to return, so stop() must come first. A thread left unjoined would
    // end the process when it is destroyed.
    front_.stop();
    thread_.join();
  }

  static nlohmann::json json(const httplib::Result& result) {
    return nlohmann::json::parse(result->body);
  }

  ro::test::TempDir dir_;
  LeaderboardStore store_{{Dialect::kSqlite, (dir_ / "board.db").string()}};
  FakeVerifier verifier_;
  LeaderboardService service_{store_, verifier_, {}};
  HttpFront front_{service_, {.maxBodyBytes = 4096, .corsOrigins = {"https://web.example"}}};
  std::thread thread_;
  std::unique_ptr<httplib::Client> client_;
};

TEST_F(HttpFrontTest, EveryRouteAnswersJsonAndEveryErrorHasAStatusAndAReason) {
  struct Case {
    const char* method;
    std::string path;
    std::string body;
    int status;
  };
  // The 5000 spaces are over the 4096 bytes allowed, so the size is refused before the content,
  // which is not JSON either, can earn a 400. Player 1 is a 404 because each test has a fresh,
  // empty board. A GET on the path for posting runs counts as an unknown route, a 404 and not a
  // 405.
  const Case cases[] = {
      {"GET", "/v1/health", "", 200},
      {"GET", "/v1/leaderboards/orchard-total-score?limit=3", "", 200},
      {"GET", "/v1/leaderboards/orchard-total-score?limit=nope", "", 400},
      {"GET", "/v1/leaderboards/nope", "", 404},
      {"GET", "/v1/players/" + playerId(1), "", 404},
      {"GET", "/v1/nothing", "", 404},
      {"POST", "/v1/runs", "{", 400},
      {"POST", "/v1/runs", std::string(5000, ' '), 413},
      {"GET", "/v1/runs", "", 404},
  };
  for (const Case& c : cases) {
    const auto result = std::string(c.method) == "GET"
                            ? client_->Get(c.path)
                            : client_->Post(c.path, c.body, "application/json");
    ASSERT_TRUE(result) << c.path;
    EXPECT_EQ(result->status, c.status) << c.method << " " << c.path;
    EXPECT_EQ(result->get_header_value("Content-Type"), "application/json") << c.path;
    const auto body = json(result);
    // The body repeats the status, on success as well as on an error.
    EXPECT_EQ(body["status"], c.status) << c.path;
    if (c.status != 200) {
      EXPECT_TRUE(body["reason"].is_string()) << c.path;
    }
  }
}

TEST_F(HttpFrontTest, TheWebBuildsOriginMayCallAndOthersAreNotTold) {
  // A browser asks this before it posts JSON to another origin, since application/json is not a
  // content type it sends unasked. That is why Content-Type has to be among the allowed headers.
  const auto preflight = client_->Options(
      "/v1/runs", {{"Origin", "https://web.example"}, {"Access-Control-Request-Method", "POST"}});
  ASSERT_TRUE(preflight);
  EXPECT_EQ(preflight->status, 204);
  EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Origin"), "https://web.example");
  EXPECT_NE(preflight->get_header_value("Access-Control-Allow-Methods").find("POST"),
            std::string::npos);
  EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Headers"), "Content-Type");

  const auto allowed = client_->Get("/v1/health", {{"Origin", "https://web.example"}});
  EXPECT_EQ(allowed->get_header_value("Access-Control-Allow-Origin"), "https://web.example");
  // Only the missing header is checked here: without it a browser withholds the answer from the
  // page that asked.
  const auto other = client_->Get("/v1/health", {{"Origin", "https://evil.example"}});
  EXPECT_FALSE(other->has_header("Access-Control-Allow-Origin"));
}

TEST_F(HttpFrontTest, ARunTravelsTheWholeWay) {
  const std::string run = nlohmann::json{{"player", playerId(1)},
                                         {"secret", std::string(64, 'a')},
                                         {"name", "Robo"},
                                         {"replay", fakeReplay({.score = 4})}}
                              .dump();
  const auto result = client_->Post("/v1/runs", run, "application/json");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200) << result->body;
  EXPECT_EQ(json(result)["result"], "accepted");
  // Posting the run also made the player, as this path is a 404 on an empty board. With one run
  // recorded, the total is that run's score.
  const auto player = client_->Get("/v1/players/" + playerId(1));
  EXPECT_EQ(json(player)["total"], 4);
}

}  // namespace
}  // namespace server::test
