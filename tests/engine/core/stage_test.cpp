// The stage: tick order, scene replacement and transitions, ending and the background.
#include "core_fixture.h"
#include "ro/action.h"

namespace ro::test {
namespace {

// Drives the stage through whole ticks and checks the order of work inside one, how scenes are
// swapped, and what pausing, ending and leaving do to nodes. A replacement without a transition
// drops the old scene at once; with one, the incoming scene is the running scene from the start
// and the old one is kept and ticked until the time is up. Two tests give up the fixture's own
// scene pointer, so that a weak pointer can tell when the stage has let go of the old scene.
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
  // The fixture's pointer is an owner too; while it is held the weak pointer could not expire.
  scene.reset();
  stage().replaceScene(Scene::create(engine(), "Next"));
  EXPECT_TRUE(old.expired());
  EXPECT_FALSE(s->isRunning());
}

// ticksToEnd is the duration in ticks of 1/60 s: 0.1 s ends in tick 6 and 3 s in tick 180.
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
  // Stops one tick short of the end, where the old scene must still be alive and must have been
  // updated in each tick so far. The tick after this completes the transition, and newTicks shows
  // that the incoming scene is updated in that last one as well.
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
  // Sixty ticks cover the whole 1 s fade. The sum staying at 0 afterwards shows that the events
  // were thrown away, not held back until the new scene could take them.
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
  // A was the incoming scene of a fade only 10 ticks old. Cutting that fade short makes A the full
  // running scene, so it is the one that B now replaces.
  EXPECT_EQ(stage().transition()->from->name(), "A");
  // Without a kind and a duration the change is direct: it ends the cross-fade on the spot and is
  // reported as "none" with 0 seconds.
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
  // Five ticks are asked for, but the first update calls end(), so the other four do nothing and
  // onEnd is heard once.
  ticks(5);
  EXPECT_TRUE(stage().ended());
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(ends, 1);
}

// A node that counts the stage's closes it hears.
class Closing : public Node {
 public:
  explicit Closing(Engine& engine) : Node(engine) {}
  void onStageClosing() override { ++heard; }
  int heard = 0;
};

// The platform stopping for good: the running scene's nodes each hear it once, a leaving
// scene's do not (a run the player left keeps nothing), and no tick runs after it.
TEST_F(CoreTest, ClosingTellsTheRunningSceneOnceAndStopsTheTicks) {
  auto left = std::make_shared<Closing>(engine());
  scene->addChild(left);
  auto next = Scene::create(engine(), "Next");
  auto deep = std::make_shared<Closing>(engine());
  auto holder = Node::create(engine());
  holder->addChild(deep);
  next->addChild(holder);
  stage().replaceScene(next, TransitionKind::Fade, 1.0);
  ticks(5);
  ASSERT_TRUE(stage().transition().has_value());
  int updates = 0;
  deep->scheduleUpdate([&](float) { ++updates; });
  stage().close();
  stage().close();
  EXPECT_EQ(deep->heard, 1);
  EXPECT_EQ(left->heard, 0);
  ticks(3);
  EXPECT_EQ(updates, 0);
  EXPECT_TRUE(stage().closed());
}

TEST_F(CoreTest, AStageThatRefusesToEndGoesOn) {
  int ends = 0;
  stage().onEnd = [&] { ++ends; };
  stage().refuseEnd();
  ticks(1);
  stage().end();
  ticks(3);
  EXPECT_FALSE(stage().ended());
  EXPECT_EQ(ends, 0);
  EXPECT_EQ(stage().tickIndex(), 4);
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
  // The ten ticks asked for while paused are not counted either, so anything timed by tickIndex
  // stands still in the background.
  EXPECT_EQ(stage().tickIndex(), 2);
  stage().resume();
  ticks(2);
  ASSERT_EQ(dts.size(), 4u);
  // The first tick after resume still calls the updates, but with a length of 0, so no node sees
  // the time away as one long step. The tick after it has the normal length again.
  EXPECT_EQ(dts[2], 0.0f);
  EXPECT_FLOAT_EQ(dts[3], 1.0f / 60);
}

// A scene being replaced still animates and updates through its transition, but its timers
// fire no more and nothing it does reaches the sound, the store, the bridge or the files.
TEST_F(CoreTest, ALeavingSceneAnimatesButReachesNothingOutside) {
  auto n = sprite();
  scene->addChild(n);
  int updates = 0, timers = 0;
  n->scheduleOnce("later", 0.5, [&](float) { ++timers; });
  n->scheduleRepeat("often", 0.01, [&](float) { ++timers; });
  n->runAction(moveTo(1.0, {60, 0}));
  ticks(6);  // 0.1 s: the move is under way, the one-shot is not yet due
  // The 0.01 s timer has already fired by now, so the later check compares with this count instead
  // of with 0.
  const int timersBefore = timers;
  // Everything a scene can do to the outside, every frame of its way out.
  n->scheduleUpdate([&](float) {
    ++updates;
    engine().sound().play("Sounds/x.wav", false, 1, 0, 1);
    engine().store().setInt("K", updates);
    engine().store().flush();
    engine().bridge().showBanner();
    engine().bridge().submitScore("board", updates);
    engine().files().write("replays/left.replay", "a run the player left");
    stage().replaceScene(Scene::create(engine(), "FromTheLeavingScene"));
    stage().end();
  });
  auto next = Scene::create(engine(), "Next");
  stage().replaceScene(next, TransitionKind::Fade, 1.0);
  // Empties the record after the replacement, so that lines found later can only come from the
  // ticks of the transition.
  platform.rec.clear();
  const float x = n->position().x;
  // 59 of the fade's 60 ticks, so the old scene is still leaving in each one. The one-shot asked
  // for at 0.5 s would have been due in tick 30, 24 ticks into this run, and must stay silent.
  ticks(59);
  EXPECT_EQ(updates, 59);
  EXPECT_EQ(timers, timersBefore);
  EXPECT_GT(n->position().x, x) << "the leaving scene's actions still run";
  EXPECT_EQ(platform.rec.lines, std::vector<std::string>{});
  // The leaving scene set K to 1, 2 and so on up to 59; reading 0 shows that not even the value in
  // memory changed.
  EXPECT_EQ(engine().store().getInt("K"), 0);
  EXPECT_EQ(platform.files.writes, 0);
  // Its update also asked for another scene and for the end in every frame, and neither request
  // took effect.
  EXPECT_EQ(stage().runningScene(), next);
  EXPECT_FALSE(stage().ended());
  // The gate is shut only while the leaving scene steps: the incoming one reaches out as ever.
  engine().sound().play("Sounds/y.wav", false, 1, 0, 1);
  EXPECT_TRUE(platform.rec.contains("sound Sounds/y.wav"));
}

// A touch held when the game goes to the background ends in the first tick back; nothing that
// arrives in the background is delivered.
TEST_F(CoreTest, TheBackgroundDropsInputAndEndsHeldTouches) {
  auto n = Node::create(engine());
  scene->addChild(n);
  std::vector<std::string> got;
  auto where = [](const char* what, const Touch& t) {
    return std::string(what) + " " + std::to_string(t.id) + " " +
           std::to_string(static_cast<int>(t.location.x));
  };
  n->addTouchListener({[&](const Touch& t) { return got.push_back(where("began", t)), true; },
                       [&](const Touch& t) { got.push_back(where("ended", t)); }});
  n->addKeyListener({[&](Key) { got.push_back("key"); }});
  stage().queueTouchBegan({0, {10, 0}});
  stage().queueTouchBegan({7, {20, 0}});
  ticks(1);
  stage().queueTouchEnded({7, {21, 0}});  // queued, then the game goes away before it is seen
  stage().pause();
  stage().queueTouchEnded({0, {11, 0}});
  stage().queueTouchBegan({3, {30, 0}});
  stage().queueKeyReleased(Key::Space);
  stage().resume();
  // This tick ends both touches that were claimed before the pause, at the last place the listener
  // was told of. Touch 7 therefore ends at 20, not at the 21 of its queued release, which was
  // dropped. Touch 3 and the key arrived in the background and leave no trace.
  ticks(1);
  EXPECT_EQ(got,
            (std::vector<std::string>{"began 0 10", "began 7 20", "ended 0 10", "ended 7 20"}));
  // The end delivered after resume used up the claim on touch 0, so the real release finds nobody
  // to tell and the count stays at 4.
  stage().queueTouchEnded({0, {12, 0}});  // the late release of a touch already ended
  ticks(1);
  EXPECT_EQ(got.size(), 4u);
}

}  // namespace
}  // namespace ro::test
