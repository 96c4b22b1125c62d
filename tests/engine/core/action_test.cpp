// Actions: each kind, their combinations, tags and timing.
#include <cmath>

#include "core_fixture.h"
#include "ro/action.h"

namespace ro::test {
namespace {

// The moves cover 60 units in one second, so one tick of 1/60 s is worth exactly one unit and the
// position tells how many ticks an action has had.
TEST_F(CoreTest, ActionStartedDuringATickFirstAdvancesInTheNext) {
  auto s = sprite();
  scene->addChild(s);
  s->setPosition(0, 0);
  s->runAction(moveTo(1.0, {60, 0}));  // during start-up (tick 0)
  EXPECT_FLOAT_EQ(s->position().x, 0);
  ticks(1);
  EXPECT_NEAR(s->position().x, 1, 1e-4);
  // Started from inside tick 2's update: untouched in tick 2.
  auto t = sprite();
  scene->addChild(t);
  t->setPosition(0, 0);
  s->scheduleUpdate([&](float) {
    // The count keeps the update from adding a second move while the first one runs. Tick 2 starts
    // it and leaves the sprite at 0; tick 3 brings it to 1.
    if (t->actionCount() == 0) t->runAction(moveTo(1.0, {60, 0}));
  });
  ticks(1);
  EXPECT_FLOAT_EQ(t->position().x, 0);
  ticks(1);
  EXPECT_NEAR(t->position().x, 1, 1e-4);
}

TEST_F(CoreTest, SetUpActionsWaitUntilTheSceneEntersTheStage) {
  auto other = Scene::create(engine(), "Next");
  auto s = sprite();
  other->addChild(s);
  s->setPosition(0, 0);
  s->runAction(moveTo(1.0, {60, 0}));
  // Ten ticks would have moved the sprite ten units if an action ran outside the stage. After the
  // change of scene, one tick gives one unit, so the waiting time isn't made up.
  ticks(10);
  EXPECT_FLOAT_EQ(s->position().x, 0);
  stage().replaceScene(other);
  ticks(1);
  EXPECT_NEAR(s->position().x, 1, 1e-4);
}

struct EndStateCase {
  const char* name;
  // A function rather than a finished action, so the action is built when its case runs.
  std::function<ActionPtr()> make;
  double seconds;
  std::function<void(const Sprite&)> check;
};

class ActionEndStateTest : public CoreTest, public ::testing::WithParamInterface<EndStateCase> {};

TEST_P(ActionEndStateTest, ReachesItsEndStateOnTime) {
  const auto& c = GetParam();
  auto s = sprite();
  scene->addChild(s);
  s->setPosition(10, 10);
  s->runAction(c.make());
  // Rounds instead of truncating, so that a product just below a whole number, possible with 1.0 /
  // 60 * 60, doesn't lose its tick.
  ticks(static_cast<int>(std::lround(c.seconds * 60)));
  c.check(*s);
  EXPECT_EQ(s->actionCount(), 0u) << "finished actions are released";
}

// The sprite starts at (10, 10) unrotated. Actions without duration still need one tick, and hide
// and show in a sequence both finish within the same one. Turning to 720 must count both full
// turns; reduced to a single circle it would be no turn at all.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ActionEndStateTest,
    ::testing::Values(
        EndStateCase{"move_to", [] { return moveTo(0.5, {100, -10}); }, 0.5,
                     [](const Sprite& s) {
                       EXPECT_FLOAT_EQ(s.position().x, 100);
                       EXPECT_FLOAT_EQ(s.position().y, -10);
                     }},
        EndStateCase{"move_to_in_no_time", [] { return moveTo(0, {7, 8}); }, 1.0 / 60,
                     [](const Sprite& s) { EXPECT_FLOAT_EQ(s.position().x, 7); }},
        EndStateCase{"rotate_by", [] { return rotateBy(1.0, -720); }, 1.0,
                     [](const Sprite& s) { EXPECT_FLOAT_EQ(s.rotation(), -720); }},
        EndStateCase{"rotate_to_the_long_way", [] { return rotateTo(7.0, 720); }, 7.0,
                     [](const Sprite& s) { EXPECT_FLOAT_EQ(s.rotation(), 720); }},
        EndStateCase{"fade_out", [] { return fadeOut(2.0); }, 2.0,
                     [](const Sprite& s) { EXPECT_EQ(s.opacity(), 0); }},
        EndStateCase{"hide", [] { return hide(); }, 1.0 / 60,
                     [](const Sprite& s) { EXPECT_FALSE(s.visible()); }},
        EndStateCase{"hide_then_show", [] { return sequence({hide(), show()}); }, 1.0 / 60,
                     [](const Sprite& s) { EXPECT_TRUE(s.visible()); }},
        EndStateCase{"spawn_ends_with_the_longer",
                     [] { return spawn(moveTo(1.0, {70, 10}), rotateBy(0.5, 90)); }, 1.0,
                     [](const Sprite& s) {
                       EXPECT_FLOAT_EQ(s.position().x, 70);
                       // The rotation ended at tick 30 and has to hold its 90 degrees while the
                       // move runs on to tick 60.
                       EXPECT_FLOAT_EQ(s.rotation(), 90);
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CoreTest, OneSecondTakesExactlySixtyTicks) {
  auto s = sprite();
  scene->addChild(s);
  int done = 0;
  s->runAction(sequence({delay(1.0), callback([&](Node&) { ++done; })}));
  // Sixty steps of 1/60 s have to add up to the full second: a rounding error in the sum must not
  // move the callback to tick 59 or 61.
  ticks(59);
  EXPECT_EQ(done, 0);
  ticks(1);
  EXPECT_EQ(done, 1);
}

TEST_F(CoreTest, FadeOutPassesThroughHalfway) {
  auto s = sprite();
  scene->addChild(s);
  s->runAction(fadeOut(2.0));
  ticks(60);
  // Half of 255 is 127.5, so either way of rounding is accepted.
  EXPECT_NEAR(s->opacity(), 128, 1);
}

TEST_F(CoreTest, FrameAnimationShowsEachFrameForItsDelayAndRepeats) {
  auto s = sprite("f0.png");
  scene->addChild(s);
  std::vector<ImageRef> frames;
  for (const char* f : {"f0.png", "f1.png", "f2.png", "f3.png"}) frames.push_back(engine().images().get(f));
  s->runAction(repeatForever(animate(frames, 0.3)));
  std::vector<std::string> seen;
  // Stops at tick 89, because at tick 90 (1.5 s) frame 1 would appear a second time. An image is
  // noted only when it differs from the last one, so the list holds changes, not ticks.
  for (int t = 1; t < 90; ++t) {
    ticks(1);
    if (seen.empty() || seen.back() != s->image()->path) seen.push_back(s->image()->path);
  }
  // Just under 1.5 s: frames 0 to 3 (0.3 s each), then 0 again from 1.2 s.
  EXPECT_EQ(seen, (std::vector<std::string>{"f0.png", "f1.png", "f2.png", "f3.png", "f0.png"}));
  // Frame changes land on whole ticks: frame 1 from tick 18 (0.3 s).
  auto t2 = sprite("f0.png");
  scene->addChild(t2);
  t2->runAction(animate(frames, 0.3));
  ticks(17);
  EXPECT_EQ(t2->image()->path, "f0.png");
  ticks(1);
  EXPECT_EQ(t2->image()->path, "f1.png");
}

TEST_F(CoreTest, RepeatedScrollDoesNotDriftOverManyCycles) {
  // The menu and level backgrounds: 13 s to the left, jump back, forever.
  auto bg = sprite();
  bg->setAnchor({0, 0});
  scene->addChild(bg);
  bg->runAction(repeatForever(sequence({moveTo(13.0, {-800, 0}), moveTo(0, {0, 0})})));
  ticks(13 * 60 * 20 + 6 * 60);  // twenty cycles and a half
  // Six seconds into a 13-second cycle is about -369.2. One tick moves the background about 1.03
  // units, so the tolerance of 0.05 catches even a single tick lost over the twenty cycles.
  EXPECT_NEAR(bg->position().x, -800.0f * 6 / 13, 0.05);
}

TEST_F(CoreTest, SequenceHandsLeftoverTimeToTheNextStep) {
  auto s = sprite();
  scene->addChild(s);
  s->setPosition(0, 0);
  // 0.025 s is one and a half ticks: the move gets the remaining half tick at once.
  s->runAction(sequence({delay(0.025), moveTo(1.0, {100, 0})}));
  ticks(2);
  // Two ticks are 0.0333 s; less the delay, 0.0083 s remain for the move, which gives about 0.83.
  // Had the leftover been dropped, the sprite would still be at 0.
  EXPECT_NEAR(s->position().x, 100 * (2.0 / 60 - 0.025), 1e-3);
}

TEST_F(CoreTest, StopByTagStopsOnlyThatAction) {
  auto s = sprite();
  scene->addChild(s);
  s->setPosition(0, 0);
  s->runAction(tagged(repeatForever(moveTo(1.0, {60, 0})), 1000));
  s->runAction(tagged(rotateBy(1.0, 60), 1001));
  ticks(30);
  // The tag sits on the endless repeat, so stopping it ends the whole repetition. The sprite stays
  // where it is, while the rotation goes from 30 degrees to 40 in the next ten ticks.
  s->stopActionByTag(1000);
  const float x = s->position().x;
  ticks(10);
  EXPECT_FLOAT_EQ(s->position().x, x);
  EXPECT_GT(s->rotation(), 30);
  EXPECT_EQ(s->actionCount(), 1u);
  s->stopActionByTag(1000);  // stopping again is harmless
  EXPECT_EQ(s->actionCount(), 1u);
}

TEST_F(CoreTest, TwoBlinksStartedTogetherRunInStep) {
  auto s = sprite();
  scene->addChild(s);
  // Builds a new action on each call, so the two blinks don't share one object and its progress.
  auto blink = [] { return repeatForever(sequence({delay(0.5), hide(), delay(0.5), show()})); };
  s->runAction(blink());
  s->runAction(blink());
  // The checks fall on the very ticks of the changes: hidden at 30, shown at 60 and hidden again
  // at 90, the last one in the second round of the repeat.
  ticks(30);
  EXPECT_FALSE(s->visible());
  ticks(30);
  EXPECT_TRUE(s->visible());
  ticks(30);
  EXPECT_FALSE(s->visible());
}

}  // namespace
}  // namespace ro::test
