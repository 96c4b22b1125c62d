// Any bytes as what a client sends on one connection, read as the front reads it (Beast's
// parser under the front's limits, then its own checks of the head) and answered through the
// routes and the whole API on a real (in-memory) board: no crash, a refusal of the reader is
// one of its statuses, and every answer a 2xx or a 4xx with JSON, never a 5xx but the
// verifier's own. Up to four requests are read one after the other, as pipelined on one
// connection.
#include <boost/asio/buffer.hpp>
#include <boost/beast/http/error.hpp>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "../fuzz_checks.h"
#include "api/leaderboard_service.h"
#include "fake_run.h"
#include "http/api_routes.h"
#include "http/client_address.h"
#include "http/request_reader.h"
#include "metrics/server_metrics.h"

using fuzz::require;
namespace http = boost::beast::http;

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

const server::HttpLimits& limits() {
  static const server::HttpLimits small{.maxBodyBytes = 64 * 1024, .maxHeadBytes = 4096};
  return small;
}

const server::ApiRoutes& routes() {
  static server::ServerMetrics metrics;
  static const server::ApiRoutes routes(service(), {"https://web.example"}, &metrics);
  return routes;
}

void requireRefusal(const server::ApiResponse& refusal) {
  require(refusal.status == 400 || refusal.status == 413 || refusal.status == 431);
  require(refusal.body["status"] == refusal.status && refusal.body["reason"].is_string());
}

// A 5xx only as the verifier's own answer (the fake's "unsupported" and "unavailable": 501 and
// 503), never as the server's.
void requireAnswer(const server::RoutedAnswer& answer) {
  const int status = static_cast<int>(answer.response.result_int());
  if (status == 204 || answer.route == "/metrics") {
    require(status >= 200 && status < 300);
    return;
  }
  const auto body = nlohmann::json::parse(answer.response.body(), nullptr, false);
  require(body.is_object() && body["status"] == status);
  if (status != 200) require(body["reason"].is_string());
  const std::string reason = status != 200 ? body["reason"].get<std::string>() : std::string();
  const bool verifierSaid =
      (status == 501 && body.value("result", "") == "unsupported") ||
      (status == 503 && reason.starts_with("the run cannot be verified now: the fake"));
  require((status >= 200 && status < 300) || (status >= 400 && status < 500) || verifierSaid);
}

// Reads one request off the front of `bytes`; false when the connection would close.
bool oneRequest(std::string_view& bytes) {
  server::RequestReader reader(limits());
  auto& parser = reader.parser();
  boost::beast::error_code error;
  // As the front does: the head first, checked before any byte of the body is taken.
  auto feed = [&](bool headOnly) {
    while (!bytes.empty() && !parser.is_done()) {
      const std::size_t used = parser.put(boost::asio::buffer(bytes.data(), bytes.size()), error);
      bytes.remove_prefix(used);
      if (error || used == 0 || (headOnly && parser.is_header_done())) break;
    }
    if (error == http::error::need_more) error = {};
  };
  feed(true);
  if (!error && !parser.is_header_done() && bytes.empty()) parser.put_eof(error);
  if (error) {
    if (const auto refusal = server::RequestReader::refusalOf(error)) requireRefusal(*refusal);
    return false;
  }
  if (const auto refusal = reader.headRefusal()) {
    requireRefusal(*refusal);
    return false;
  }
  parser.eager(true);
  feed(false);
  if (!error && !parser.is_done()) parser.put_eof(error);
  if (error) {
    if (const auto refusal = server::RequestReader::refusalOf(error)) requireRefusal(*refusal);
    return false;
  }
  const server::HttpRequest request = parser.release();
  static const server::ClientAddress proxied(true, {});
  std::string_view forwarded;
  const auto [first, end] = request.equal_range("X-Forwarded-For");
  for (auto field = first; field != end; ++field) forwarded = field->value();
  const std::string address = proxied.of(boost::asio::ip::make_address("127.0.0.1"), forwarded);
  requireAnswer(routes().answer(request, address));
  return request.keep_alive();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (int request = 0; request < 4 && !bytes.empty(); ++request) {
    if (!oneRequest(bytes)) break;
  }
  return 0;
}
