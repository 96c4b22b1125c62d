// The API's routes over HTTP, apart from any socket: a whole request in, the answer out (the
// service's status and JSON, CORS for the configured origins), with the pattern of the route it
// took for the log and the metrics. Also the answer to a request refused before it reached a
// route, with the same headers, so that every error is JSON with a status and a reason.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "api/leaderboard_service.h"
#include "http/http_message.h"

namespace server {

class ServerMetrics;

struct RoutedAnswer {
  HttpResponse response;
  // "/v1/players/{id}" and the like: never the client's own text. "-" when no route took it.
  std::string_view route;
};

class ApiRoutes {
 public:
  // `metrics` null: GET /metrics is not served.
  ApiRoutes(LeaderboardService& service, std::vector<std::string> corsOrigins,
            const ServerMetrics* metrics);

  // Calls the service, which may wait on the database or a verifier: not for an I/O thread.
  RoutedAnswer answer(const HttpRequest& request, std::string_view clientAddress) const;
  HttpResponse respond(const ApiResponse& answer, std::string_view origin, unsigned version) const;

 private:
  void allowOrigin(HttpResponse& response, std::string_view origin) const;

  LeaderboardService& service_;
  std::vector<std::string> corsOrigins_;
  bool anyOrigin_;
  const ServerMetrics* metrics_;
};

}  // namespace server
