/*
 * Turns a whole request into an answer and the pattern of its route. answer() settles a preflight
 * first, then parses the target and tries the routes one after another. Results of the service and
 * routing errors both become JSON in respond(), while /metrics builds its own plain text.
 * allowOrigin() adds the CORS headers to preflights and JSON answers.
 */
#include "http/api_routes.h"

#include <algorithm>

#include "http/request_target.h"
#include "metrics/server_metrics.h"

namespace server {

namespace {

// "/v1/players/x" → "x" when the path is the prefix and one segment more.
std::optional<std::string_view> segmentAfter(std::string_view path, std::string_view prefix) {
  if (!path.starts_with(prefix)) return std::nullopt;
  const std::string_view rest = path.substr(prefix.size());
  // With the prefix "/v1/players/", the path "/v1/players/" leaves nothing and "/v1/players/a/b"
  // leaves "a/b"; neither matches. The result is a view into `path`.
  if (rest.empty() || rest.find('/') != std::string_view::npos) return std::nullopt;
  return rest;
}

}  // namespace

// The search for "*" reads the member, as the parameter has been moved from by then. This relies
// on corsOrigins_ being declared before anyOrigin_ in the class.
ApiRoutes::ApiRoutes(LeaderboardService& service, std::vector<std::string> corsOrigins,
                     const ServerMetrics* metrics)
    : service_(service),
      corsOrigins_(std::move(corsOrigins)),
      anyOrigin_(std::ranges::find(corsOrigins_, "*") != corsOrigins_.end()),
      metrics_(metrics) {}

void ApiRoutes::allowOrigin(HttpResponse& response, std::string_view origin) const {
  if (origin.empty()) return;
  // Origins are compared as whole strings, so scheme and port must match too. An unlisted origin
  // still gets its answer, but without the header a browser keeps it from the page.
  if (!anyOrigin_ && std::ranges::find(corsOrigins_, origin) == corsOrigins_.end()) return;
  response.set(http::field::access_control_allow_origin, anyOrigin_ ? "*" : origin);
  // The header above can depend on who asks, so a cache must not hand one origin's answer to
  // another.
  response.set(http::field::vary, "Origin");
}

HttpResponse ApiRoutes::respond(const ApiResponse& answer, std::string_view origin,
                                unsigned version) const {
  HttpResponse response(static_cast<http::status>(answer.status), version);
  response.set(http::field::content_type, "application/json");
  if (answer.retryAfterSeconds > 0) {
    response.set(http::field::retry_after, std::to_string(answer.retryAfterSeconds));
  }
  allowOrigin(response, origin);
  // A name or reason is the service's own, but no byte of it may end an answer unsent.
  response.body() = answer.body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // Sets Content-Length from the body, so it has to come after the body is filled in.
  response.prepare_payload();
  return response;
}

RoutedAnswer ApiRoutes::answer(const HttpRequest& request, std::string_view clientAddress) const {
  const std::string_view origin = request[http::field::origin];
  const unsigned version = request.version();
  // A browser's preflight, on any path: answered before routing, as the browser only asks
  // whether it may send the request that follows.
  if (request.method() == http::verb::options) {
    HttpResponse response(http::status::no_content, version);
    allowOrigin(response, origin);
    response.set(http::field::access_control_allow_methods, "GET, POST, OPTIONS");
    response.set(http::field::access_control_allow_headers, "Content-Type");
    response.set(http::field::access_control_max_age, "600");
    response.prepare_payload();
    return {std::move(response), "preflight"};
  }
  // RoutedAnswer keeps only a view of the route, which outlives this call: pass string literals.
  // The patterns also hold "{id}" in place of the real id, so the metrics do not grow a label for
  // each player.
  auto routed = [&](const ApiResponse& answer, std::string_view route) {
    return RoutedAnswer{respond(answer, origin, version), route};
  };
  const auto target = parseRequestTarget(request.target());
  if (!target) return routed(errorResponse(400, "the request is malformed"), "-");
  const std::string_view path = target->path;
  const bool get = request.method() == http::verb::get;

  if (request.method() == http::verb::post && path == "/v1/runs") {
    return routed(service_.submitRun(request.body(), clientAddress), "/v1/runs");
  }
  if (get) {
    if (const auto id = segmentAfter(path, "/v1/leaderboards/")) {
      return routed(service_.readLeaderboard(*id, target->query, clientAddress),
                    "/v1/leaderboards/{id}");
    }
    if (const auto id = segmentAfter(path, "/v1/players/")) {
      return routed(service_.readPlayer(*id, clientAddress), "/v1/players/{id}");
    }
    if (path == "/v1/health") return routed(service_.health(), "/v1/health");
    // Without metrics the path falls through to the 404 below.
    if (path == "/metrics" && metrics_) {
      HttpResponse response(http::status::ok, version);
      response.set(http::field::content_type, "text/plain; version=0.0.4; charset=utf-8");
      response.body() = metrics_->text();
      response.prepare_payload();
      return {std::move(response), "/metrics"};
    }
  }
  // A known path with the wrong method ends here as well: GET /v1/runs is a 404, not a 405.
  return routed(errorResponse(404, "no such resource"), "unknown");
}

}  // namespace server
