// Token buckets by key (an address, a player): each key may make `burst` requests at once and
// `perSecond` a second after that. The buckets live in the process, or, given SharedRateLimits,
// in the database every server shares; while that cannot be reached, in the process again.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "limits/rate_limit.h"

namespace server {

class SharedRateLimits;

class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  // Past this many keys the full buckets (keys quiet long enough to have refilled) are
  // forgotten, so a flood of addresses cannot grow the table without end.
  explicit RateLimiter(RateLimit limit, std::size_t maxKeys = 100000);
  // Buckets in `shared` (when not null), named `scope` and the key, so that limits of several
  // kinds keep apart there.
  RateLimiter(RateLimit limit, SharedRateLimits* shared, std::string scope);

  // True when the request may go ahead (and is counted).
  bool allow(std::string_view key, Clock::time_point now = Clock::now());
  // Whole seconds until `key` has a token again, at least 1.
  int retryAfterSeconds(std::string_view key, Clock::time_point now = Clock::now());
  std::size_t keys() const;

 private:
  struct Bucket {
    double tokens;
    Clock::time_point updated;
  };
  Bucket& refill(std::string_view key, Clock::time_point now);
  void forgetFullBuckets(Clock::time_point now);

  RateLimit limit_;
  std::size_t maxKeys_ = 100000;
  SharedRateLimits* shared_ = nullptr;
  std::string scope_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace server
