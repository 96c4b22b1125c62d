// Per-frame updates and one-shot / repeating timers.
#include "core_fixture.h"

namespace ro::test {
namespace {

// The callback is handed the fixed tick length, 1/60 s, and the second run of three ticks shows
// that unscheduling stops it at once.
TEST_F(CoreTest, UpdateRunsOncePerTickWithTheTickLength) {
  auto n = Node::create(engine());
  scene->addChild(n);
  std::vector<float> dts;
  n->scheduleUpdate([&](float dt) { dts.push_back(dt); });
  ticks(3);
  ASSERT_EQ(dts.size(), 3u);
  EXPECT_FLOAT_EQ(dts[0], 1.0f / 60);
  n->unscheduleUpdate();
  ticks(3);
  EXPECT_EQ(dts.size(), 3u);
}

// A delay of 0.1 s at 60 ticks a second is six ticks, so that timer is expected in the sixth.
struct OneShotCase {
  double delay;
  int firesAtTick;  // counted from the tick after the request
};

class OneShotTest : public CoreTest, public ::testing::WithParamInterface<OneShotCase> {};

TEST_P(OneShotTest, FiresInTheFirstTickWhoseSummedTimeReachesTheDelay) {
  auto n = Node::create(engine());
  scene->addChild(n);
  int firedAt = -1, tick = 0;
  const std::int64_t requestedIn = stage().tickIndex();
  // The callback reads `tick` by reference, so `firedAt` takes the loop's count at the moment of
  // firing; -1 means not yet.
  n->scheduleOnce("once", GetParam().delay, [&](float) { firedAt = tick; });
  // Foretold from the start, and again between the ticks on the way.
  EXPECT_EQ(n->tickDue("once"), requestedIn + GetParam().firesAtTick);
  // The bound of 400 lies beyond the longest case, 360 ticks, so a timer that never fires fails
  // the test instead of hanging it.
  for (tick = 1; tick <= 400 && firedAt < 0; ++tick) {
    if (tick % 7 == 0 && firedAt < 0) {
      EXPECT_EQ(n->tickDue("once"), requestedIn + GetParam().firesAtTick) << "tick " << tick;
    }
    ticks(1);
  }
  EXPECT_EQ(firedAt, GetParam().firesAtTick);
  EXPECT_EQ(n->tickDue("once"), std::nullopt) << "fired: no longer pending";
  ticks(100);
  EXPECT_EQ(firedAt, GetParam().firesAtTick) << "a one-shot timer fires once";
}

// A zero delay still waits for the next tick. Delays such as 0.1 or 1.1 are whole numbers of
// ticks, where a sum rounded just below the delay would fire one tick late.
INSTANTIATE_TEST_SUITE_P(Delays, OneShotTest,
                         ::testing::Values(OneShotCase{0.0, 1}, OneShotCase{0.01, 1},
                                           OneShotCase{0.1, 6}, OneShotCase{0.2, 12},
                                           OneShotCase{0.3, 18}, OneShotCase{1.0, 60},
                                           OneShotCase{1.1, 66}, OneShotCase{6.0, 360}));

TEST_F(CoreTest, PendingRequestAddsNothingAndKeepsTheFirstExpiry) {
  auto n = Node::create(engine());
  scene->addChild(n);
  int fired = 0, at = 0;
  n->scheduleOnce("initGameOver", 1.0,
                  [&](float) { ++fired, at = static_cast<int>(stage().tickIndex()); });
  ticks(30);
  // Asked for halfway, at tick 30. Had it restarted the timer, `at` would be 90; had it replaced
  // the callback, `fired` would be 100.
  n->scheduleOnce("initGameOver", 1.0, [&](float) { fired += 100; });
  ticks(100);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(at, 60);
  // Once it has fired, a new request is a new timer.
  n->scheduleOnce("initGameOver", 0.5, [&](float) { ++fired; });
  ticks(30);
  EXPECT_EQ(fired, 2);
}

TEST_F(CoreTest, RepeatingTimerFiresAsOftenAsItsIntervalFits) {
  auto n = Node::create(engine());
  scene->addChild(n);
  int fired = 0;
  // The interval is shorter than a tick, so one tick may fire twice and the remainder must carry
  // over: three ticks last 0.05 s and owe five firings, 60 ticks owe 100.
  n->scheduleRepeat("initSnow", 0.01, [&](float) { ++fired; });
  ticks(60);
  EXPECT_EQ(fired, 100);
  ticks(120);
  EXPECT_EQ(fired, 300);
}

TEST_F(CoreTest, TimerRequestedDuringATickFirstAdvancesInTheNext) {
  auto n = Node::create(engine());
  scene->addChild(n);
  int firedAt = 0;
  ticks(5);
  n->scheduleUpdate([&](float) {
    // Inside the callback the index is that of the running tick. Were the new timer advanced in
    // tick 6 as well, its one-tick delay would already be over there.
    if (stage().tickIndex() == 6)
      n->scheduleOnce("soon", 1.0 / 60,
                      [&](float) { firedAt = static_cast<int>(stage().tickIndex()); });
  });
  ticks(3);
  EXPECT_EQ(firedAt, 7);
}

TEST_F(CoreTest, UnscheduleCancelsAPendingTimer) {
  auto n = Node::create(engine());
  scene->addChild(n);
  bool fired = false;
  n->scheduleOnce("defaultPipe", 0.01, [&](float) { fired = true; });
  EXPECT_TRUE(n->isScheduled("defaultPipe"));
  n->unschedule("defaultPipe");
  n->unschedule("defaultPipe");  // cancelling twice is harmless
  ticks(5);
  EXPECT_FALSE(fired);
  EXPECT_FALSE(n->isScheduled("defaultPipe"));
}

TEST_F(CoreTest, CallbackMayRescheduleOrCancelTimersOfItsOwnNode) {
  auto n = Node::create(engine());
  scene->addChild(n);
  int a = 0, b = 0;
  n->scheduleRepeat("b", 1.0 / 60, [&](float) { ++b; });
  n->scheduleOnce("a", 1.0 / 60, [&](float) {
    ++a;
    n->unschedule("b");
    // The name must be free again while its own callback runs, or this request would count as a
    // repeat of a pending one and be ignored.
    n->scheduleOnce("a", 2.0 / 60, [&](float) { ++a; });
  });
  ticks(10);
  EXPECT_EQ(a, 2);
  // Either timer may go first in the shared tick, so `b` fires once or not at all before it is
  // cancelled.
  EXPECT_LE(b, 1);
}

}  // namespace
}  // namespace ro::test
