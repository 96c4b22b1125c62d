// What the API does, apart from HTTP: each call takes what the request carried and gives the
// status and JSON body to answer with. Every request is checked and rate-limited before any
// work is done for it, and a run is credited only once the game's own code has replayed it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "db/leaderboard_store.h"
#include "limits/rate_limiter.h"
#include "limits/shared_rate_limits.h"
#include "verify/run_verifier.h"

namespace server {

struct ApiResponse {
  int status = 200;
  nlohmann::json body;
  int retryAfterSeconds = 0;
};

struct ServiceOptions {
  // The board the game's `leaderboard-id` setting names: the total of every level's best.
  std::string leaderboardId = "orchard-total-score";
  RateLimit runsPerAddress{5, 30};
  RateLimit runsPerPlayer{2, 20};
  RateLimit readsPerAddress{20, 60};
  // Milliseconds since 1970; the board ranks equal totals by when they were reached.
  std::function<std::int64_t()> nowMs;
  // Where the limits count, shared by every server on the database; null: in this process.
  SharedRateLimits* sharedLimits = nullptr;
};

class LeaderboardService {
 public:
  LeaderboardService(LeaderboardStore& store, RunVerifier& verifier, ServiceOptions options);

  // POST /v1/runs
  ApiResponse submitRun(std::string_view body, std::string_view address);
  // GET /v1/leaderboards/{id}
  ApiResponse readLeaderboard(std::string_view id,
                              const std::multimap<std::string, std::string>& query,
                              std::string_view address);
  // GET /v1/players/{id}
  ApiResponse readPlayer(std::string_view id, std::string_view address);
  // GET /v1/health: 200 when a run sent now could be verified and kept: the database answers,
  // its disk took the last write, a verifier is running. Otherwise 503, saying which is not.
  ApiResponse health();

 private:
  ApiResponse submitChecked(std::string_view body);

  LeaderboardStore& store_;
  RunVerifier& verifier_;
  ServiceOptions options_;
  RateLimiter runsByAddress_;
  RateLimiter runsByPlayer_;
  RateLimiter readsByAddress_;
};

// {"status": STATUS, "reason": REASON}
ApiResponse errorResponse(int status, std::string reason, int retryAfterSeconds = 0);

}  // namespace server
