/*
 * Grants or refuses a request by taking a token from its key's bucket. Shared limits, when given,
 * are asked first; if they return nothing, the local buckets decide. No timer fills those:
 * refill() adds what the elapsed time has earned at each lookup.
 */
#include "limits/rate_limiter.h"

#include <algorithm>
#include <cmath>

#include "limits/shared_rate_limits.h"

namespace server {

RateLimiter::RateLimiter(RateLimit limit, std::size_t maxKeys) : limit_(limit), maxKeys_(maxKeys) {}

RateLimiter::RateLimiter(RateLimit limit, SharedRateLimits* shared, std::string scope)
    : limit_(limit), shared_(shared), scope_(std::move(scope)) {}

// The caller holds mutex_, for as long as it uses the returned reference too.
RateLimiter::Bucket& RateLimiter::refill(std::string_view key, Clock::time_point now) {
  auto it = buckets_.find(std::string(key));
  if (it == buckets_.end()) {
    if (buckets_.size() >= maxKeys_) forgetFullBuckets(now);
    it = buckets_.emplace(std::string(key), Bucket{limit_.burst, now}).first;
  }
  Bucket& bucket = it->second;
  const double seconds = std::chrono::duration<double>(now - bucket.updated).count();
  if (seconds > 0) {
    bucket.tokens = std::min(limit_.burst, bucket.tokens + seconds * limit_.perSecond);
    bucket.updated = now;
  }
  return bucket;
}

void RateLimiter::forgetFullBuckets(Clock::time_point now) {
  std::erase_if(buckets_, [&](const auto& entry) {
    const double seconds = std::chrono::duration<double>(now - entry.second.updated).count();
    // A full bucket equals the one refill() would create anew, so dropping it loses nothing: at
    // burst 20 and 10 a second, 5 tokens left for 1.5 s count as full.
    return entry.second.tokens + seconds * limit_.perSecond >= limit_.burst;
  });
}

bool RateLimiter::allow(std::string_view key, Clock::time_point now) {
  if (shared_) {
    if (const auto taken = shared_->take(scope_ + " " + std::string(key), limit_)) return *taken;
  }
  std::lock_guard lock(mutex_);
  Bucket& bucket = refill(key, now);
  if (bucket.tokens < 1) return false;
  bucket.tokens -= 1;
  return true;
}

std::size_t RateLimiter::keys() const {
  std::lock_guard lock(mutex_);
  return buckets_.size();
}

int RateLimiter::retryAfterSeconds(std::string_view key, Clock::time_point now) {
  if (shared_) {
    if (const auto wait = shared_->retryAfterSeconds(scope_ + " " + std::string(key), limit_)) {
      return *wait;
    }
  }
  std::lock_guard lock(mutex_);
  const Bucket& bucket = refill(key, now);
  // With 0.5 tokens at 0.25 a second the wait is 2 s; at 10 a second, 0.05 s rounds up to 1. A
  // zero rate cannot be divided by, so it answers 60.
  const double wait = limit_.perSecond > 0 ? (1 - bucket.tokens) / limit_.perSecond : 60;
  return std::max(1, static_cast<int>(std::ceil(wait)));
}

}  // namespace server
