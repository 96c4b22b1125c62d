// Any request in, through the whole API on a real (in-memory) board: no crash, and every
// answer a 200 or a 4xx with a reason, never a 5xx but the verifier's own (the fake's
// "unsupported" and "unavailable": 501 and 503). The first byte picks the route; the rest is the
// body of POST /v1/runs, the query of GET /v1/leaderboards/{id}, or a player id.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "../fuzz_checks.h"
#include "api/leaderboard_service.h"
#include "fake_run.h"

using fuzz::require;

namespace {

server::LeaderboardService& service() {
  static server::LeaderboardStore store({server::Dialect::kSqlite, ":memory:"},
                                        {.connections = 1, .attempts = 1});
  static server::test::FakeVerifier verifier;
  static server::LeaderboardService service(store, verifier,
                                            {.leaderboardId = "orchard-total-score",
                                             .runsPerAddress = {1e9, 1e9},
                                             .runsPerPlayer = {1e9, 1e9},
                                             .readsPerAddress = {1e9, 1e9},
                                             .nowMs = [] {
                                               static std::int64_t now = 0;
                                               return ++now;
                                             }});
  return service;
}

// "a=1&b=2" as the HTTP library would hand it over.
std::multimap<std::string, std::string> queryOf(std::string_view text) {
  std::multimap<std::string, std::string> params;
  while (!text.empty()) {
    const auto amp = text.find('&');
    const std::string_view pair = text.substr(0, amp);
    const auto eq = pair.find('=');
    params.emplace(std::string(pair.substr(0, eq)),
                   eq == std::string_view::npos ? "" : std::string(pair.substr(eq + 1)));
    if (amp == std::string_view::npos) break;
    text.remove_prefix(amp + 1);
  }
  return params;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  server::ApiResponse answer;
  switch (data[0] % 3) {
    case 0:
      answer = service().submitRun(rest, "127.0.0.1");
      break;
    case 1:
      answer = service().readLeaderboard("orchard-total-score", queryOf(rest), "127.0.0.1");
      break;
    default:
      answer = service().readPlayer(rest, "127.0.0.1");
      break;
  }
  require(answer.body.is_object() && answer.body["status"] == answer.status);
  const auto reason = answer.body.value("reason", std::string());
  const bool verifierSaid =
      (answer.status == 501 && answer.body.value("result", "") == "unsupported") ||
      (answer.status == 503 && reason.starts_with("the run cannot be verified now: the fake"));
  require(answer.status == 200 || (answer.status >= 400 && answer.status < 500) || verifierSaid);
  if (answer.status != 200) require(answer.body["reason"].is_string());
  return 0;
}
