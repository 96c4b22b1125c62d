// A stage playing a feed, as a replay plays one: each tick's input and elapsed time come from the
// recording alone, whatever the platform queues or the background does.
#include <map>
#include <set>

#include "core_fixture.h"

namespace ro::test {
namespace {

class ScriptedFeed final : public InputFeed {
 public:
  FedTick inputFor(std::int64_t tick) override {
    asked.push_back(tick);
    std::span<const TouchEvent> fed;
    if (const auto it = touches.find(tick); it != touches.end()) fed = it->second;
    return {fed, still.contains(tick)};
  }
  std::map<std::int64_t, std::vector<TouchEvent>> touches;
  std::set<std::int64_t> still;
  std::vector<std::int64_t> asked;
};

class FeedTest : public CoreTest {
 protected:
  FeedTest() {
    listener = Node::create(engine());
    listener->addTouchListener({[this](const Touch& t) { return heard("began", t), true; },
                                [this](const Touch& t) { heard("ended", t); }});
    listener->addKeyListener({[this](Key) { got.push_back("key"); }});
    listener->scheduleUpdate([this](float dt) { dts.push_back(dt); });
    scene->addChild(listener);
  }
  void heard(const char* what, const Touch& t) {
    got.push_back(std::string(what) + " " + std::to_string(t.id) + " " +
                  std::to_string(static_cast<int>(t.location.x)) + " @" +
                  std::to_string(stage().tickIndex()));
  }

  ScriptedFeed feed;
  NodePtr listener;
  std::vector<std::string> got;
  std::vector<float> dts;
};

TEST_F(FeedTest, EachTickGetsItsFedTouchesInOrderAndNothingThePlatformQueues) {
  feed.touches[2] = {{true, {4, {10, 0}}}, {true, {5, {20, 0}}}};
  feed.touches[3] = {{false, {5, {21, 0}}}, {false, {4, {11, 0}}}};
  stage().playFeed(&feed);
  stage().queueTouchBegan({9, {90, 0}});
  stage().queueKeyReleased(Key::Escape);
  ticks(1);
  stage().queueTouchEnded({4, {99, 0}});  // the watcher lets go: not the recorded run's doing
  ticks(3);
  EXPECT_EQ(got, (std::vector<std::string>{"began 4 10 @2", "began 5 20 @2", "ended 5 21 @3",
                                           "ended 4 11 @3"}));
  EXPECT_EQ(feed.asked, (std::vector<std::int64_t>{1, 2, 3, 4}));

  stage().playFeed(nullptr);
  stage().queueTouchBegan({9, {90, 0}});
  ticks(1);
  EXPECT_EQ(got.back(), "began 9 90 @5") << "without a feed the platform's input counts again";
}

TEST_F(FeedTest, AStillTickSeesNoElapsedTimeSoTimersFireATickLater) {
  int fired = 0;
  std::int64_t firedAt = 0;
  listener->scheduleOnce("soon", 3.0 / 60, [&](float) {
    ++fired;
    firedAt = stage().tickIndex();
  });
  feed.still = {2};
  stage().playFeed(&feed);
  ticks(5);
  ASSERT_EQ(dts.size(), 5u);
  EXPECT_EQ(dts[0], 1.0f / 60);
  EXPECT_EQ(dts[1], 0.0f);
  EXPECT_EQ(dts[2], 1.0f / 60);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(firedAt, 4) << "three ticks of time: ticks 1, 3 and 4 (3 without the still one)";
}

// Coming back from the background would end the held touch and skip the time; in a replay the
// recording already holds what coming back did, so neither happens again.
TEST_F(FeedTest, TheBackgroundNeitherEndsHeldTouchesNorSkipsTimeUnderAFeed) {
  feed.touches[1] = {{true, {0, {10, 0}}}};
  stage().playFeed(&feed);
  ticks(1);
  stage().pause();
  ticks(3);  // no ticks while away
  stage().resume();
  ticks(2);
  EXPECT_EQ(got, (std::vector<std::string>{"began 0 10 @1"}));
  EXPECT_EQ(dts, (std::vector<float>{1.0f / 60, 1.0f / 60, 1.0f / 60}));
}

}  // namespace
}  // namespace ro::test
