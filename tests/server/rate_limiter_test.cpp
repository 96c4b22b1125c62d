#include "limits/rate_limiter.h"

#include <gtest/gtest.h>

#include <thread>

#include "db/database_url.h"
#include "db/migrations.h"
#include "limits/shared_rate_limits.h"
#include "scratch_postgres.h"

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

namespace server::test {
namespace {

using namespace std::chrono_literals;

// Two SharedRateLimits on one scratch PostgreSQL stand for two servers behind a balancer.
class SharedRateLimitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    postgres_ = ScratchPostgres::start();
    if (!postgres_) GTEST_SKIP() << "PostgreSQL is not installed";
    url_ = {Dialect::kPostgres, postgres_->url()};
    migrate(*openSession(url_));
  }

  std::unique_ptr<ScratchPostgres> postgres_;
  DatabaseUrl url_;
};

TEST_F(SharedRateLimitsTest, ServersOnOneDatabaseSpendOneBudgetPerKey) {
  SharedRateLimits serverA(url_, 2), serverB(url_, 2);
  const RateLimit limit{.perSecond = 0.01, .burst = 3};
  RateLimiter readsOnA(limit, &serverA, "reads"), readsOnB(limit, &serverB, "reads");
  EXPECT_TRUE(readsOnA.allow("203.0.113.7"));
  EXPECT_TRUE(readsOnB.allow("203.0.113.7"));
  EXPECT_TRUE(readsOnA.allow("203.0.113.7"));
  EXPECT_FALSE(readsOnB.allow("203.0.113.7"));
  EXPECT_FALSE(readsOnA.allow("203.0.113.7"));
  // One token back takes 100 s at a hundredth a second.
  EXPECT_GE(readsOnB.retryAfterSeconds("203.0.113.7"), 90);
  EXPECT_LE(readsOnB.retryAfterSeconds("203.0.113.7"), 101);
  // Another key, and another kind of limit on the same key, have buckets of their own.
  EXPECT_TRUE(readsOnB.allow("203.0.113.8"));
  RateLimiter runsOnA(limit, &serverA, "runs");
  EXPECT_TRUE(runsOnA.allow("203.0.113.7"));
}

TEST_F(SharedRateLimitsTest, RefilledBucketsAreForgottenAndTheOthersKept) {
  SharedRateLimits shared(url_, 1);
  RateLimiter quick({.perSecond = 1000, .burst = 2}, &shared, "quick");
  RateLimiter slow({.perSecond = 0.01, .burst = 1}, &shared, "slow");
  EXPECT_TRUE(quick.allow("a"));
  EXPECT_TRUE(slow.allow("a"));
  EXPECT_EQ(shared.buckets(), 2);
  std::this_thread::sleep_for(20ms);  // the quick bucket is full again after 1 ms
  shared.forgetFull();
  EXPECT_EQ(shared.buckets(), 1);
  EXPECT_FALSE(slow.allow("a"));
}

TEST_F(SharedRateLimitsTest, WhileTheDatabaseIsAwayEachServerCountsOnItsOwn) {
  SharedRateLimits shared(url_, 1);
  RateLimiter limiter({.perSecond = 0.01, .burst = 2}, &shared, "reads");
  EXPECT_TRUE(limiter.allow("a"));
  postgres_->stop();
  EXPECT_TRUE(limiter.allow("a"));  // the process's own bucket, full
  EXPECT_TRUE(limiter.allow("a"));
  EXPECT_FALSE(limiter.allow("a"));
  EXPECT_GE(limiter.retryAfterSeconds("a"), 1);
  postgres_->restart();
  EXPECT_TRUE(limiter.allow("a"));  // the shared bucket again: one token was left there
  EXPECT_FALSE(limiter.allow("a"));
}

}  // namespace
}  // namespace server::test
