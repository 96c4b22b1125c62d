#include "limits/rate_limiter.h"

#include <gtest/gtest.h>

namespace server {
namespace {

using namespace std::chrono_literals;

TEST(RateLimiter, ABurstThenTheRateAndKeysApart) {
  RateLimiter limiter({.perSecond = 2, .burst = 3});
  const auto t0 = RateLimiter::Clock::time_point{} + 1h;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.allow("a", t0));
  EXPECT_FALSE(limiter.allow("a", t0));
  EXPECT_EQ(limiter.retryAfterSeconds("a", t0), 1);
  EXPECT_TRUE(limiter.allow("b", t0));  // another key has its own bucket

  EXPECT_FALSE(limiter.allow("a", t0 + 400ms));
  EXPECT_TRUE(limiter.allow("a", t0 + 500ms));  // one token back after half a second
  EXPECT_FALSE(limiter.allow("a", t0 + 500ms));
  // A long quiet spell refills only up to the burst.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.allow("a", t0 + 1h));
  EXPECT_FALSE(limiter.allow("a", t0 + 1h));
}

TEST(RateLimiter, AFloodOfKeysForgetsTheRefilledOnesButNotTheLimited) {
  RateLimiter limiter({.perSecond = 1, .burst = 1}, /*maxKeys=*/10);
  const auto t0 = RateLimiter::Clock::time_point{} + 1h;
  for (int i = 0; i < 10; ++i) limiter.allow("old" + std::to_string(i), t0);
  EXPECT_TRUE(limiter.allow("flooder", t0 + 1500ms));
  for (int i = 0; i < 5; ++i) limiter.allow("new" + std::to_string(i), t0 + 2s);
  // The ten quiet keys had refilled and went; the flooder, half refilled, is still held back.
  EXPECT_EQ(limiter.keys(), 6u);
  EXPECT_FALSE(limiter.allow("flooder", t0 + 2s));
}

}  // namespace
}  // namespace server
