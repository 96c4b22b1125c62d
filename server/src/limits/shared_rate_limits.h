// Token buckets kept in the database, so that every server on one PostgreSQL spends one budget
// per key: behind a balancer a client gets the limit once, not once per server. Each take is
// one statement on the rate_limits table (unlogged: counters need no crash safety, and so no
// write-ahead log to wait for), timed by the database's clock, so the servers' clocks need not
// agree. Buckets that have refilled are forgotten once a minute.
#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

#include "db/connection_pool.h"
#include "db/database_url.h"
#include "limits/rate_limit.h"

namespace server {

class SharedRateLimits {
 public:
  // PostgreSQL only. Opens connections as it needs them (none at once).
  SharedRateLimits(const DatabaseUrl& url, int connections, ConnectionPool::Timing timing = {});
  ~SharedRateLimits();
  SharedRateLimits(const SharedRateLimits&) = delete;
  SharedRateLimits& operator=(const SharedRateLimits&) = delete;

  // Takes a token of `bucket`: whether there was one, or nothing when the database could not
  // be asked (the caller counts on its own meanwhile).
  std::optional<bool> take(std::string_view bucket, RateLimit limit);
  // Whole seconds until `bucket` has a token again (at least 1), or nothing as above.
  std::optional<int> retryAfterSeconds(std::string_view bucket, RateLimit limit);
  // Forgets the buckets that are full again (the sweeper does it every minute).
  void forgetFull();
  std::int64_t buckets();

 private:
  ConnectionPool pool_;
  std::mutex mutex_;
  std::condition_variable stopped_;
  bool stopping_ = false;
  std::thread sweeper_;
};

}  // namespace server
