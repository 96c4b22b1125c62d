// The bridge wired into the real window loop, as the game's window mode wires it, on SDL's
// offscreen video driver: the overlay hook draws it and the event hook gives it first pick.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "bridge_test_support.h"
#include "ro/bridge/bridge_overlay.h"
#include "ro/bridge/desktop_bridge.h"
#include "ro/scene.h"
#include "ro/sdl/sdl_context.h"
#include "ro/sdl/sdl_window.h"
#include "test_platform.h"

namespace ro::bridge {
namespace {

using testing::key;
using testing::mouseButton;

// Does nothing but report a successful launch, because the fixture puts its own scene on the stage
// before the loop starts.
class StubApp : public Application {
 public:
  bool launchFinished() override { return true; }
  void enteredBackground() override {}
  void willEnterForeground() override {}
};

// The final 0 leaves a driver already set in the environment alone, so a run can still choose
// another one.
void offscreenVideo() { ::setenv("SDL_VIDEODRIVER", "offscreen", 0); }

sdl::WindowOptions windowOptions() {
  sdl::WindowOptions options;
  options.assetRoot = RO_TEST_ASSET_DIR;
  return options;
}

class WindowWiringTest : public ::testing::Test {
 protected:
  // The comma operator sets the driver before the context is built, since SDL reads the variable
  // when video starts. The context is declared before the window, so it is also up first and torn
  // down last.
  WindowWiringTest()
      : context((offscreenVideo(), sdl::SdlSubsystems{.video = true})), window(windowOptions()) {}

  void SetUp() override {
    // ASSERT leaves SetUp at once: the overlay below needs the renderer of a window that did open.
    ASSERT_TRUE(context.ok()) << *context.error();
    ASSERT_EQ(window.open(), std::nullopt);
    overlay = std::make_unique<BridgeOverlay>(bridge, window.renderer(), RO_TEST_ASSET_DIR,
                                              window.drawer().fonts());
    // A screen that, like the menu's rank button, opens the leaderboard on any touch.
    auto scene = Scene::create(engine(), "TestScene");
    auto layer = Layer::create(engine());
    layer->addTouchListener({[this](const Touch& t) {
                               began.push_back(t);
                               bridge.showLeaderboards();
                               return true;
                             },
                             [this](const Touch& t) { ended.push_back(t); }});
    layer->addKeyListener({[this](Key k) { keys.push_back(k); }});
    scene->addChild(layer);
    engine().stage().runWithScene(scene);

    // Time comes from the fixture's own clock and sleeping does nothing, so the number of ticks
    // doesn't depend on the machine's speed.
    options.now = [this] { return now; };
    options.sleep = [](double) {};
    options.overlay = [this](SDL_Renderer*) { overlay->draw(); };
    options.interceptEvent = [this](const SDL_Event& e) { return bridge.interceptEvent(e); };
  }

  Engine& engine() { return platform.engine(); }

  // One frame per 1/60 s; each frame first pushes its events.
  void run(const std::vector<std::vector<SDL_Event>>& eventsPerFrame) {
    options.maxFrames = static_cast<std::int64_t>(eventsPerFrame.size());
    // The clock carries on from the run before, so a second run() in a test never sees time go
    // back. Frame 0 is at start + 1/60, frame 1 at start + 2/60.
    const double start = now;
    // The event lists are captured by reference and must live until window.run returns; the next
    // run() replaces the callback.
    options.onFrame = [&, start](std::int64_t f) {
      now = start + static_cast<double>(f + 1) / 60.0;
      // A copy, because the window's id is filled in below. The lists are built without knowing
      // it, and a click has to name the real window.
      for (SDL_Event e : eventsPerFrame[static_cast<std::size_t>(f)]) {
        if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
          e.button.windowID = SDL_GetWindowID(window.window());
        }
        SDL_PushEvent(&e);
      }
    };
    window.run(engine(), app, options);
  }

  sdl::SdlContext context;
  ro::test::TestPlatform platform;
  StubApp app;
  sdl::SdlWindow window;
  testing::TempDir dir;
  // Needs the directory's path, so dir is declared above it. The overlay, which is given both the
  // bridge and the window's renderer, is declared below them and so destroyed before them.
  DesktopBridge bridge{{.dataDir = dir.path(), .leaderboardId = "orchard-total-score"}};
  std::unique_ptr<BridgeOverlay> overlay;
  sdl::LoopOptions options;
  double now = 0;
  std::vector<Touch> began, ended;
  std::vector<Key> keys;
};

TEST_F(WindowWiringTest, TheClickThatClosesTheLeaderboardNeverReachesTheGame) {
  // The press reaches the scene's listener, which opens the board, so the release arrives with the
  // board already open. It still has to reach the game, or its touch would never end.
  run({{mouseButton(true)}, {mouseButton(false)}, {}, {}});
  ASSERT_EQ(began.size(), 1u);
  EXPECT_EQ(ended.size(), 1u);  // the release of the opening touch stays the game's
  ASSERT_TRUE(bridge.leaderboardOpen());

  run({{mouseButton(true)}, {mouseButton(false)}, {}, {}});
  EXPECT_FALSE(bridge.leaderboardOpen());
  // Both counts are unchanged from the first click: neither the closing press nor its release,
  // which comes once the board is closed, got through.
  EXPECT_EQ(began.size(), 1u);
  EXPECT_EQ(ended.size(), 1u);

  // Closed, the next click is the game's again (and opens the board once more).
  run({{mouseButton(true)}, {mouseButton(false)}, {}});
  EXPECT_EQ(began.size(), 2u);
  EXPECT_TRUE(bridge.leaderboardOpen());
}

TEST_F(WindowWiringTest, TheBackKeyClosesTheLeaderboardAndTheGameHearsNothing) {
  bridge.showLeaderboards();
  // The release comes a frame after the press closed the board and must be taken as well.
  run({{key(true, SDL_SCANCODE_ESCAPE)}, {key(false, SDL_SCANCODE_ESCAPE)}, {}});
  EXPECT_FALSE(bridge.leaderboardOpen());
  EXPECT_TRUE(keys.empty());

  run({{key(true, SDL_SCANCODE_ESCAPE)}, {key(false, SDL_SCANCODE_ESCAPE)}, {}});
  // With the board closed the same key is the game's, and only its press is recorded.
  EXPECT_EQ(keys, std::vector<Key>{Key::Escape});
}

TEST_F(WindowWiringTest, TheGameKeepsTickingUnderTheLeaderboard) {
  bridge.showBanner();
  bridge.showLeaderboards();
  const std::int64_t before = engine().stage().tickIndex();
  // Thirty frames without events, each 1/60 s apart, must give thirty ticks: the open board takes
  // input but doesn't pause the stage.
  run(std::vector<std::vector<SDL_Event>>(30));
  EXPECT_EQ(engine().stage().tickIndex() - before, 30);
  EXPECT_TRUE(bridge.leaderboardOpen());
}

}  // namespace
}  // namespace ro::bridge
