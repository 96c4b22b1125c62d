/*
 * Checks what the application object does at launch and when the platform sends it to the
 * background and back. Each test builds the app on an engine from the recording platform, calls
 * the life-cycle methods by hand and reads the display settings, the running scene or the recorded
 * lines. The start level given to the constructor decides which scene launchFinished() runs.
 */
#include "app/robo_orchard_app.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front_platform.h"

namespace game {
namespace {

using test::FrontPlatform;

// A display that starts without a view, as a desktop launch does.
class ViewlessDisplay : public ro::Display {
 public:
  // Derived from the recorded names, so the display has no view at first and has one from the
  // first createView() on.
  bool hasView() override { return !created.empty(); }
  void createView(std::string_view name) override { created.emplace_back(name); }
  std::vector<std::string> created;
};

TEST(RoboOrchardApp, LaunchCreatesTheViewOnlyWhenThereIsNone) {
  FrontPlatform p;
  ViewlessDisplay display;
  // Uses the platform's services except for the display, so that the missing view is the one
  // difference.
  ro::Engine engine(ro::test::repoAssets(),
                    ro::Services{p.sound, p.store, p.bridge, p.clock, p.log, p.text, display});
  RoboOrchardApp app(engine);
  ASSERT_TRUE(app.launchFinished());
  EXPECT_EQ(display.created, std::vector<std::string>{"My Game"});

  // The test platform already has one.
  RoboOrchardApp withView(p.engine());
  ASSERT_TRUE(withView.launchFinished());
  EXPECT_EQ(display.created.size(), 1u);
}

TEST(RoboOrchardApp, LaunchSetsTheDisplayUp) {
  FrontPlatform p;
  ro::DisplaySettings& d = p.engine().displaySettings();
  // d refers to the engine's own settings. Size, overlay and interval start out wrong, so the
  // checks below show that the launch itself wrote them.
  d = {{1024, 768}, ro::FitPolicy::ShowAll, true, 1.0 / 30.0};
  RoboOrchardApp app(p.engine());
  ASSERT_TRUE(app.launchFinished());
  EXPECT_EQ(d.designSize.w, 800);
  EXPECT_EQ(d.designSize.h, 480);
  EXPECT_EQ(d.fit, ro::FitPolicy::ShowAll);
  EXPECT_FALSE(d.statsOverlay);
  EXPECT_DOUBLE_EQ(d.frameInterval, 1.0 / 60.0);
}

TEST(RoboOrchardApp, ContextAttributesAreRecordedWhenThePlatformAsks) {
  FrontPlatform p;
  RoboOrchardApp app(p.engine());
  EXPECT_FALSE(app.requestedContext().has_value());
  app.initContextAttributes();
  // Must be an ASSERT: the next line dereferences the optional.
  ASSERT_TRUE(app.requestedContext().has_value());
  EXPECT_EQ(*app.requestedContext(), (ContextAttributes{8, 8, 8, 8, 24, 8}));
}

// The cases sit on both sides of each limit: 0 and 1 at the bottom, 10 and 11 at the top.
struct FirstSceneCase {
  int startLevel;
  const char* scene;
};

class FirstScene : public ::testing::TestWithParam<FirstSceneCase> {};

TEST_P(FirstScene, RunsWithoutTransition) {
  FrontPlatform p;
  RoboOrchardApp app(p.engine(), GetParam().startLevel);
  ASSERT_TRUE(app.launchFinished());
  EXPECT_EQ(p.sceneName(), GetParam().scene);
  EXPECT_FALSE(p.stage().transition().has_value());
  // The log writes a plain scene change as "none 0.0", so the stage's state and the recorded call
  // must agree.
  EXPECT_TRUE(p.rec.contains(std::string("scene ") + GetParam().scene + " none 0.0"));
}

// A tester's level opens that level; anything outside 1 … 10 starts as a player would.
INSTANTIATE_TEST_SUITE_P(
    StartLevels, FirstScene,
    ::testing::Values(FirstSceneCase{0, "LoadingScene"}, FirstSceneCase{1, "GameScene"},
                      FirstSceneCase{4, "GameScene4"}, FirstSceneCase{10, "GameScene10"},
                      FirstSceneCase{11, "LoadingScene"}, FirstSceneCase{-1, "LoadingScene"}));

TEST(RoboOrchardApp, BackgroundStopsTicksAndSilencesEffects) {
  FrontPlatform p;
  RoboOrchardApp app(p.engine());
  ASSERT_TRUE(app.launchFinished());
  p.step(10);

  app.enteredBackground();
  EXPECT_EQ(p.rec.lines.back(), "volume 0");
  p.step(1000);  // long past the loading screen's six seconds
  // The thousand steps in the background leave the count at 10, and the first step after the
  // return makes it 11: lost time is not caught up.
  EXPECT_EQ(p.tick(), 10);
  EXPECT_EQ(p.sceneName(), "LoadingScene");

  app.willEnterForeground();
  EXPECT_EQ(p.rec.lines.back(), "volume 1");
  p.step(1);
  EXPECT_EQ(p.tick(), 11);
}

}  // namespace
}  // namespace game
