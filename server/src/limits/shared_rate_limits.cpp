#include "limits/shared_rate_limits.h"

#include <cmath>
#include <cstdio>

namespace server {

namespace {

using namespace std::chrono_literals;

// The database's clock in milliseconds, one for every server.
#define RO_NOW_MS "CAST(EXTRACT(EPOCH FROM clock_timestamp()) * 1000 AS DOUBLE PRECISION)"
// $2 the burst, $3 tokens a millisecond: the bucket's tokens now, refilled since its last take.
#define RO_REFILLED                                                                   \
  "LEAST(CAST($2 AS DOUBLE PRECISION), b.tokens + GREATEST(0, excluded.updated_ms - " \
  "b.updated_ms) * CAST($3 AS DOUBLE PRECISION))"

// One statement, so two servers taking the last token at once cannot both have it: the row's
// lock orders them. No row comes back when the bucket had no token.
constexpr Statement kTake{
    "limits.take",
    "INSERT INTO rate_limits AS b (bucket, tokens, updated_ms, full_ms) "
    "VALUES ($1, CAST($2 AS DOUBLE PRECISION) - 1, " RO_NOW_MS ", " RO_NOW_MS
    " + 1 / CAST($3 AS DOUBLE PRECISION)) "
    "ON CONFLICT (bucket) DO UPDATE SET tokens = " RO_REFILLED
    " - 1, "
    "updated_ms = excluded.updated_ms, "
    "full_ms = excluded.updated_ms + (CAST($2 AS DOUBLE PRECISION) - " RO_REFILLED
    " + 1) / CAST($3 AS DOUBLE PRECISION) "
    "WHERE " RO_REFILLED " >= 1 RETURNING tokens",
    {}};
constexpr Statement kWait{
    "limits.wait",
    "SELECT (1 - LEAST(CAST($2 AS DOUBLE PRECISION), tokens + GREATEST(0, " RO_NOW_MS
    " - updated_ms) * CAST($3 AS DOUBLE PRECISION))) / CAST($3 AS DOUBLE PRECISION) "
    "FROM rate_limits WHERE bucket = $1",
    {}};
constexpr Statement kForget{
    "limits.forget", "DELETE FROM rate_limits WHERE full_ms < " RO_NOW_MS, {}};
constexpr Statement kCount{"limits.count", "SELECT COUNT(*) FROM rate_limits", {}};

#undef RO_REFILLED
#undef RO_NOW_MS

// A number as PostgreSQL reads it back exactly, however small the rate.
std::string exact(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

}  // namespace

SharedRateLimits::SharedRateLimits(const DatabaseUrl& url, int connections,
                                   ConnectionPool::Timing timing)
    : pool_([url] { return openSession(url); }, connections, std::move(timing)) {
  sweeper_ = std::thread([this] {
    std::unique_lock lock(mutex_);
    while (!stopped_.wait_for(lock, 60s, [this] { return stopping_; })) {
      lock.unlock();
      try {
        forgetFull();
      } catch (const DatabaseError&) {
        // The database is away: the next sweep has more to forget, nothing worse.
      }
      lock.lock();
    }
  });
}

SharedRateLimits::~SharedRateLimits() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stopped_.notify_all();
  sweeper_.join();
}

std::optional<bool> SharedRateLimits::take(std::string_view bucket, RateLimit limit) {
  try {
    const SqlValue values[] = {std::string(bucket), exact(limit.burst),
                               exact(limit.perSecond / 1000)};
    return !pool_.borrow()->run(kTake, values).empty();
  } catch (const DatabaseError&) {
    return std::nullopt;
  }
}

std::optional<int> SharedRateLimits::retryAfterSeconds(std::string_view bucket, RateLimit limit) {
  try {
    const SqlValue values[] = {std::string(bucket), exact(limit.burst),
                               exact(limit.perSecond / 1000)};
    const auto rows = pool_.borrow()->run(kWait, values);
    if (rows.empty()) return 1;
    const double ms = std::stod(rows.front().text(0));
    return std::max(1, static_cast<int>(std::ceil(ms / 1000)));
  } catch (const DatabaseError&) {
    return std::nullopt;
  }
}

void SharedRateLimits::forgetFull() { pool_.borrow()->run(kForget, {}); }

std::int64_t SharedRateLimits::buckets() {
  return pool_.borrow()->run(kCount, {}).at(0).integer(0);
}

}  // namespace server
