// The stage: tick order, scene replacement and transitions, ending and the background.
#include "core_fixture.h"
#include "ro/action.h"

namespace ro::test {
namespace {

TEST_F(CoreTest, TickRunsInputActionsUpdatesTimersThenTheTransition) {
  std::vector<std::string> order;
  auto n = sprite();
  n->addTouchListener({[&](const Touch&) {
                         order.push_back("input");
                         return true;
                       },
                       nullptr});
  scene->addChild(n);
  n->runAction(callback([&](Node&) { order.push_back("action"); }));
  n->scheduleUpdate([&](float) { order.push_back("update"); });
  n->scheduleOnce("t", 0, [&](float) {
    order.push_back("timer");
    stage().replaceScene(Scene::create(engine(), "Next"));
  });
  stage().queueTouchBegan({0, {1, 1}});
  ticks(1);
  EXPECT_EQ(order, (std::vector<std::string>{"input", "action", "update", "timer"}));
  EXPECT_EQ(stage().runningScene()->name(), "Next");
}

TEST_F(CoreTest, DirectReplaceReleasesTheOldSceneAtOnce) {
  std::weak_ptr<Scene> old = scene;
  auto s = sprite();
  scene->addChild(s);
  scene.reset();
  stage().replaceScene(Scene::create(engine(), "Next"));
  EXPECT_TRUE(old.expired());
  EXPECT_FALSE(s->isRunning());
}

struct TransitionCase {
  TransitionKind kind;
  double seconds;
  int ticksToEnd;
};

class TransitionTest : public CoreTest, public ::testing::WithParamInterface<TransitionCase> {};

TEST_P(TransitionTest, BothScenesTickUntilTheEndThenTheOldOneIsReleased) {
  const auto& c = GetParam();
  int oldTicks = 0, newTicks = 0;
  auto oldNode = Node::create(engine());
  scene->addChild(oldNode);
  oldNode->scheduleUpdate([&](float) { ++oldTicks; });
  auto next = Scene::create(engine(), "Next");
  auto newNode = Node::create(engine());
  next->addChild(newNode);
  newNode->scheduleUpdate([&](float) { ++newTicks; });
  std::weak_ptr<Scene> old = scene;
  scene.reset();
  stage().replaceScene(next, c.kind, c.seconds);
  ASSERT_TRUE(stage().transition().has_value());
  EXPECT_TRUE(newNode->isRunning()) << "the incoming scene runs from the start";
  EXPECT_EQ(stage().runningScene(), next);
  ticks(c.ticksToEnd - 1);
  EXPECT_FALSE(old.expired());
  EXPECT_EQ(oldTicks, c.ticksToEnd - 1);
  ticks(1);
  EXPECT_FALSE(stage().transition().has_value());
  EXPECT_TRUE(old.expired());
  EXPECT_EQ(newTicks, c.ticksToEnd);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TransitionTest,
                         ::testing::Values(TransitionCase{TransitionKind::Fade, 1.0, 60},
                                           TransitionCase{TransitionKind::Fade, 0.1, 6},
                                           TransitionCase{TransitionKind::Fade, 3.0, 180},
                                           TransitionCase{TransitionKind::CrossFade, 1.0, 60}));

TEST_F(CoreTest, InputDuringATransitionIsDropped) {
  int touches = 0, keys = 0;
  auto next = Scene::create(engine(), "Next");
  auto n = Node::create(engine());
  n->addTouchListener({[&](const Touch&) { return ++touches, true; }, nullptr});
  n->addKeyListener({[&](Key) { ++keys; }});
  next->addChild(n);
  stage().replaceScene(next, TransitionKind::Fade, 1.0);
  stage().queueTouchBegan({0, {1, 1}});
  stage().queueKeyReleased(Key::Escape);
  ticks(60);
  EXPECT_EQ(touches + keys, 0);
  stage().queueTouchBegan({0, {1, 1}});
  stage().queueKeyReleased(Key::Escape);
  ticks(1);
  EXPECT_EQ(touches, 1);
  EXPECT_EQ(keys, 1);
}

TEST_F(CoreTest, SceneChangesAreReportedAsTheyHappen) {
  std::vector<std::string> seen;
  stage().onSceneChange = [&](const Scene& s, TransitionKind k, double secs) {
    seen.push_back(s.name() + " " + transitionName(k) + " " + std::to_string(secs).substr(0, 3));
  };
  stage().replaceScene(Scene::create(engine(), "A"), TransitionKind::Fade, 1.0);
  ticks(10);
  // A change during a transition completes the first one.
  stage().replaceScene(Scene::create(engine(), "B"), TransitionKind::CrossFade, 1.0);
  EXPECT_EQ(stage().transition()->from->name(), "A");
  stage().replaceScene(Scene::create(engine(), "C"));
  EXPECT_FALSE(stage().transition().has_value());
  EXPECT_EQ(seen, (std::vector<std::string>{"A fade 1.0", "B crossfade 1.0", "C none 0.0"}));
}

TEST_F(CoreTest, EndingStopsTicksAfterTheCurrentOne) {
  int updates = 0, ends = 0;
  stage().onEnd = [&] { ++ends; };
  auto n = Node::create(engine());
  scene->addChild(n);
  n->scheduleUpdate([&](float) {
    ++updates;
    stage().end();
  });
  ticks(5);
  EXPECT_TRUE(stage().ended());
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(ends, 1);
}

TEST_F(CoreTest, BackgroundStopsTicksAndTheFirstTickBackSeesNoTime) {
  auto n = Node::create(engine());
  scene->addChild(n);
  std::vector<float> dts;
  n->scheduleUpdate([&](float dt) { dts.push_back(dt); });
  ticks(2);
  stage().pause();
  ticks(10);
  EXPECT_EQ(dts.size(), 2u);
  EXPECT_EQ(stage().tickIndex(), 2);
  stage().resume();
  ticks(2);
  ASSERT_EQ(dts.size(), 4u);
  EXPECT_EQ(dts[2], 0.0f);
  EXPECT_FLOAT_EQ(dts[3], 1.0f / 60);
}

}  // namespace
}  // namespace ro::test
