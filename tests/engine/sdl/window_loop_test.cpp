// The window and its main loop on SDL's offscreen video driver, with a simulated display clock.
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include "ro/scene.h"
#include "ro/sdl/sdl_window.h"
#include "ro/sprite.h"
#include "sdl_fixture.h"
#include "test_platform.h"
#include "virtual_pad.h"

namespace ro::sdl::test {
namespace {

// Pauses and resumes the stage as the game's application does.
class StubApp : public ro::Application {
 public:
  explicit StubApp(Engine& engine) : engine_(engine) {}
  bool launchFinished() override { return true; }
  void enteredBackground() override {
    ++backgrounds;
    engine_.stage().pause();
  }
  void willEnterForeground() override {
    ++foregrounds;
    engine_.stage().resume();
  }
  int backgrounds = 0;
  int foregrounds = 0;

 private:
  Engine& engine_;
};

WindowOptions fixtureWindow() {
  WindowOptions options;
  options.assetRoot = fixtureAssets();
  return options;
}

void setVideoDriver() {
  // An explicit choice (x11 under Xvfb) is kept.
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // The offscreen window never has the keyboard focus, without which SDL holds back controllers.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
}

class WindowLoopTest : public ::testing::Test {
 protected:
  WindowLoopTest()
      : context((setVideoDriver(), SdlSubsystems{.video = true, .gamepads = true})),
        platform(fixtureAssets()),
        app(platform.engine()),
        window(fixtureWindow()) {}

  void SetUp() override {
    ASSERT_TRUE(context.ok()) << *context.error();
    ASSERT_EQ(window.open(), std::nullopt);
    scene = Scene::create(engine(), "TestScene");
    layer = Layer::create(engine());
    layer->addTouchListener({[this](const Touch& t) {
                               began.push_back(t);
                               return true;
                             },
                             [this](const Touch& t) { ended.push_back(t); }});
    layer->addKeyListener({[this](Key k) { keys.push_back(k); }});
    scene->addChild(layer);
    engine().stage().runWithScene(scene);
    options.now = [this] { return now; };
    options.sleep = [](double) {};
  }

  Engine& engine() { return platform.engine(); }
  // Frames every 1/hz seconds of simulated time, going on from where the last run stopped;
  // `extra` runs first in each frame.
  LoopResult runFrames(std::int64_t frames, double hz,
                       std::function<void(std::int64_t)> extra = nullptr) {
    options.maxFrames = frames;
    const double start = now;
    options.onFrame = [this, hz, extra, start](std::int64_t f) {
      now = start + static_cast<double>(f) / hz;
      if (extra) extra(f);
    };
    return window.run(engine(), app, options);
  }
  void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
  void pushWindowEvent(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    e.window.windowID = SDL_GetWindowID(window.window());
    push(e);
  }
  void pushKey(Uint32 type, SDL_Scancode code, Uint16 mod = KMOD_NONE, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = SDL_GetWindowID(window.window());
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = code;
    e.key.keysym.mod = mod;
    push(e);
  }
  void pushClick(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = SDL_GetWindowID(window.window());
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    push(e);
  }

  SdlContext context;
  ro::test::TestPlatform platform;
  StubApp app;
  SdlWindow window;
  ScenePtr scene;
  std::shared_ptr<Layer> layer;
  std::vector<Touch> began, ended;
  std::vector<Key> keys;
  LoopOptions options;
  double now = 0;
};

TEST_F(WindowLoopTest, OpensAViewWithALetterboxedCanvas) {
  EXPECT_TRUE(window.hasView());
  window.createView("My Game");  // already there: nothing new
  EXPECT_STREQ(SDL_GetWindowTitle(window.window()), "Robo Orchard");
  int w = 0, h = 0;
  SDL_RenderGetLogicalSize(window.renderer(), &w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 480);
  EXPECT_TRUE(SDL_GetWindowFlags(window.window()) & SDL_WINDOW_RESIZABLE);
  EXPECT_FALSE(window.rendererName().empty());
}

TEST_F(WindowLoopTest, CreatingTheViewOpensTheWindow) {
  SdlWindow other(fixtureWindow());
  EXPECT_FALSE(other.hasView());
  other.createView("My Game");
  ASSERT_TRUE(other.hasView());
  EXPECT_EQ(other.viewName(), "My Game");
  EXPECT_STREQ(SDL_GetWindowTitle(other.window()), "Robo Orchard");
}

TEST_F(WindowLoopTest, A144HzDisplayGetsSixtyTicksEverySecond) {
  std::vector<std::int64_t> atWholeSeconds;
  const LoopResult result = runFrames(3 * 144 + 1, 144.0, [&](std::int64_t f) {
    if (f > 144 && f % 144 == 1) atWholeSeconds.push_back(engine().stage().tickIndex());
  });
  EXPECT_EQ(result.frames, 3 * 144 + 1);
  EXPECT_EQ(result.ticks, 180);
  EXPECT_EQ(engine().stage().tickIndex(), 180);
  EXPECT_EQ(atWholeSeconds, (std::vector<std::int64_t>{60, 120}));
}

TEST_F(WindowLoopTest, A30HzDisplayGetsTwoTicksAFrame) {
  const LoopResult result = runFrames(31, 30.0);
  EXPECT_EQ(result.ticks, 60);
  EXPECT_EQ(result.droppedTicks, 0);
}

// RO_MAX_FRAMES is a count of pictures: on a display faster than the ticks, most rounds of the
// loop show nothing new and must not use it up.
TEST_F(WindowLoopTest, RoMaxFramesCountsPicturesPresentedNotRoundsOfTheLoop) {
  ::setenv("RO_MAX_FRAMES", "120", 1);
  const LoopOptions fromEnvironment = LoopOptions::fromEnvironment();
  ::unsetenv("RO_MAX_FRAMES");
  EXPECT_EQ(fromEnvironment.maxPresents, 120);
  EXPECT_EQ(fromEnvironment.maxFrames, 0);

  options.maxPresents = fromEnvironment.maxPresents;
  const double start = now;
  options.onFrame = [&](std::int64_t f) { now = start + static_cast<double>(f) / 144.0; };
  const LoopResult result = window.run(engine(), app, options);
  EXPECT_EQ(result.presents, 120);
  EXPECT_GT(result.frames, 2 * 120) << "144 rounds a second, 60 of them with a tick";
  EXPECT_EQ(result.ticks, 119) << "the first picture before any tick, then one a tick";
}

TEST_F(WindowLoopTest, AStallRunsAtMostTheCap) {
  std::int64_t before = 0, most = 0;
  options.maxTicksPerFrame = 5;
  const LoopResult result = runFrames(60, 60.0, [&](std::int64_t f) {
    if (f >= 30) now += 2.0;  // the display froze for two seconds before frame 30
    const std::int64_t ticks = engine().stage().tickIndex();
    most = std::max(most, ticks - before);
    before = ticks;
  });
  EXPECT_EQ(most, 5);
  EXPECT_EQ(result.ticks, 29 + 5 + 29);
  EXPECT_EQ(result.droppedTicks, 116);
}

// Without vsync the loop sleeps between frames, and a sleep is never exact: cut down to whole
// milliseconds it woke before the tick was due and drew the same picture again (about one frame
// in seventeen); overshooting, it let two ticks pass in one frame. Every tick is shown once, in
// a frame of its own, and ten seconds are six hundred ticks.
TEST_F(WindowLoopTest, EveryTickIsShownInAFrameOfItsOwnWhateverTheSleepsPrecision) {
  struct Case {
    const char* name;
    std::function<double(double)> slept;  // what a sleep of the given seconds really takes
  };
  const Case cases[] = {
      {"exact", [](double s) { return s; }},
      {"cut down to whole milliseconds", [](double s) { return std::floor(s * 1000) / 1000; }},
      {"a third of a millisecond late", [](double s) { return s + 0.0003; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::int64_t> drawnAtTick;
    options.maxFrames = 0;
    options.sleep = [&](double s) { now += c.slept(std::max(0.0, s)); };
    const double start = now;
    options.onFrame = [&](std::int64_t) {
      now += 0.00002;  // events and the loop itself
      // Ten seconds and half a tick: the tick due at ten seconds has run.
      if (now - start > 10.0 + 0.5 / 60) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        push(quit);
      }
    };
    options.overlay = [&](SDL_Renderer*) {
      drawnAtTick.push_back(engine().stage().tickIndex());
      now += 0.003;  // drawing the picture
    };
    const std::int64_t startTick = engine().stage().tickIndex();
    const LoopResult result = window.run(engine(), app, options);
    EXPECT_EQ(result.ticks, 600);
    ASSERT_FALSE(drawnAtTick.empty());
    for (std::size_t i = 0; i < drawnAtTick.size(); ++i) {
      ASSERT_EQ(drawnAtTick[i], startTick + static_cast<std::int64_t>(i))
          << "frame " << i << " shows tick " << drawnAtTick[i];
    }
    EXPECT_EQ(result.presents, 601) << "the first picture, then one for each tick";
  }
}

TEST_F(WindowLoopTest, LeavesWhenTheStageEnds) {
  layer->scheduleOnce("quit", 0.5, [this](float) { engine().stage().end(); });
  const LoopResult result = runFrames(1000, 60.0);
  EXPECT_EQ(result.ticks, 30);
  EXPECT_LT(result.frames, 40);
  EXPECT_FALSE(result.quitRequested);
}

TEST_F(WindowLoopTest, LeavesWhenTheWindowCloses) {
  const LoopResult result = runFrames(1000, 60.0, [&](std::int64_t f) {
    if (f == 5) {
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      push(quit);
    }
  });
  EXPECT_TRUE(result.quitRequested);
  EXPECT_EQ(result.frames, 5);
}

TEST_F(WindowLoopTest, BackgroundAndForegroundAreToldOnceEach) {
  const LoopResult result = runFrames(160, 60.0, [&](std::int64_t f) {
    if (f == 10) pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    if (f == 12) pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    if (f == 100) pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    if (f == 101) pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  });
  EXPECT_EQ(app.backgrounds, 1);
  EXPECT_EQ(app.foregrounds, 1);
  // Nine ticks before, none while away, and no catching up afterwards: one a frame from 102 on.
  EXPECT_EQ(result.ticks, 9 + 58);
  EXPECT_EQ(result.droppedTicks, 0);
}

// Clicks made on a window that is not in front are not shots held for later: nothing that
// arrives in the background reaches the game, and a press held when the window lost the focus
// ends once it comes back.
TEST_F(WindowLoopTest, InputThatArrivesInTheBackgroundIsDropped) {
  runFrames(40, 60.0, [&](std::int64_t f) {
    if (f == 2) pushClick(SDL_MOUSEBUTTONDOWN, 100, 100);
    if (f == 5) pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    if (f == 8) pushClick(SDL_MOUSEBUTTONUP, 110, 100);
    if (f == 9) pushClick(SDL_MOUSEBUTTONDOWN, 120, 100);
    if (f == 10) {
      SDL_Event key{};
      key.type = SDL_KEYUP;
      key.key.keysym.scancode = SDL_SCANCODE_SPACE;
      push(key);
    }
    if (f == 11) pushClick(SDL_MOUSEBUTTONUP, 120, 100);
    if (f == 20) pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    if (f == 30) pushClick(SDL_MOUSEBUTTONUP, 130, 100);
  });
  ASSERT_EQ(began.size(), 1u);
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_FLOAT_EQ(ended[0].location.x, 100) << "ended where it began, on the way back";
  EXPECT_TRUE(keys.empty());
}

// In the background nothing is drawn each frame, but what the window system uncovers or
// resizes is painted again from the stage as it stood, without a tick.
TEST_F(WindowLoopTest, ThePausedWindowIsRepaintedWhenUncoveredOrResized) {
  std::int64_t ticksWhenAway = -1;
  const LoopResult result = runFrames(40, 60.0, [&](std::int64_t f) {
    if (f == 5) pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    if (f == 6) ticksWhenAway = engine().stage().tickIndex();
    if (f == 10) pushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
    if (f == 20) SDL_SetWindowSize(window.window(), 1000, 600);
    if (f == 21) pushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
    if (f == 22) pushWindowEvent(SDL_WINDOWEVENT_EXPOSED);  // two in one frame: one repaint
    if (f == 22) pushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
  });
  EXPECT_EQ(engine().stage().tickIndex(), ticksWhenAway) << "no tick in the background";
  // Five frames in front, then one repaint each for frames 10, 20 (the resize), 21 and 22.
  EXPECT_EQ(result.presents, 5 + 4);
}

// In the window as in screenshots, a cross-fade is a blend of the two whole pictures: into a
// scene with nothing on it the picture darkens steadily, with either renderer and at any window
// size. (The offscreen driver's OpenGL surface keeps the size it was made with, so the larger
// windows are drawn by the software renderer here; the window test under Xvfb covers OpenGL.)
TEST_F(WindowLoopTest, ACrossFadeBlendsTheWholePicturesAtAnyWindowSize) {
  auto red = Sprite::create(engine(), "image/white.png");
  red->setAnchor({0, 0});
  red->setScaleX(800.0f / 32);
  red->setScaleY(480.0f / 32);
  red->setColor({255, 0, 0});
  layer->addChild(red);
  layer->addKeyListener({[this](Key) {
    engine().stage().replaceScene(Scene::create(engine(), "Empty"), TransitionKind::CrossFade, 1.0);
  }});
  struct Case {
    const char* renderer;  // SDL's render driver hint; empty: the window's usual choice
    int w, h;
  };
  const Case cases[] = {
      {"", 800, 480}, {"software", 800, 480}, {"software", 1600, 960}, {"software", 1000, 480}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.renderer) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, c.renderer);
    SdlWindow view(fixtureWindow());
    ASSERT_EQ(view.open(), std::nullopt);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "");
    SDL_SetWindowSize(view.window(), c.w, c.h);

    engine().stage().replaceScene(scene);
    const auto file = std::filesystem::temp_directory_path() /
                      ("ro-sdl-crossfade-" + std::to_string(::getpid()) + ".png");
    // The key reaches the game in the run's first tick, which starts the fade and advances it;
    // the picture after 31 ticks of the run is 31/60 of the way.
    options.screenshotAt = 31.0 / 60.0;
    options.screenshotFile = file;
    options.maxFrames = 35;
    const double start = now;
    options.onFrame = [&](std::int64_t f) {
      now = start + static_cast<double>(f) / 60.0;
      if (f != 0) return;
      SDL_Event key{};
      key.type = SDL_KEYUP;
      key.key.keysym.scancode = SDL_SCANCODE_SPACE;
      push(key);
    };
    view.run(engine(), app, options);
    options.screenshotAt.reset();
    SurfacePtr shot(IMG_Load(file.c_str()));
    std::filesystem::remove(file);
    ASSERT_TRUE(shot) << IMG_GetError();
    EXPECT_EQ(shot->w, c.w * 480 == c.h * 800 ? c.w : 800);
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(shot.get(), SDL_PIXELFORMAT_ABGR8888, 0));
    for (const auto& [x, y] : {std::pair{0.5, 0.5}, std::pair{0.01, 0.01}, std::pair{0.99, 0.9}}) {
      const int px = static_cast<int>(x * rgba->w), py = static_cast<int>(y * rgba->h);
      const auto* p = static_cast<const Uint8*>(rgba->pixels) + py * rgba->pitch + px * 4;
      EXPECT_NEAR(p[0], 255.0 * (1 - 31.0 / 60), 4) << px << "," << py;
      EXPECT_LT(p[1] + p[2], 8);
    }
    // Back to a scene with the red layer for the next case.
    ASSERT_NE(engine().stage().runningScene(), scene);
    layer->removeFromParent(false);
    scene = Scene::create(engine(), "TestScene");
    scene->addChild(layer);
  }
}

TEST_F(WindowLoopTest, ClicksMapThroughTheLetterboxAtAnyWindowSize) {
  struct Case {
    int w, h;     // window size
    int x, y;     // click in window points
    Vec2 canvas;  // where the game sees it
  };
  const Case cases[] = {
      {800, 480, 400, 240, {400, 240}},  {800, 480, 10, 470, {10, 10}},
      {1600, 960, 800, 480, {400, 240}}, {1600, 960, 200, 900, {100, 30}},
      {1000, 480, 600, 240, {500, 240}}, {1000, 480, 50, 240, {-50, 240}},
      {800, 800, 400, 400, {400, 240}},  {800, 800, 400, 80, {400, 560}},
  };
  for (const Case& c : cases) {
    SDL_SetWindowSize(window.window(), c.w, c.h);
    began.clear();
    ended.clear();
    runFrames(4, 60.0, [&](std::int64_t f) {
      if (f == 1) pushClick(SDL_MOUSEBUTTONDOWN, c.x, c.y);
      if (f == 2) pushClick(SDL_MOUSEBUTTONUP, c.x, c.y);
    });
    ASSERT_EQ(began.size(), 1u) << c.w << "x" << c.h;
    ASSERT_EQ(ended.size(), 1u) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(began[0].location.x, c.canvas.x) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(began[0].location.y, c.canvas.y) << c.w << "x" << c.h;
    EXPECT_EQ(began[0].id, 0);
  }
}

TEST_F(WindowLoopTest, FingersMapThroughTheLetterboxToo) {
  struct Case {
    float x, y;  // fraction of the 1000 × 480 window
    Vec2 canvas;
  };
  // SDL clamps a finger on a bar to the canvas edge (the mouse it leaves outside).
  const Case cases[] = {{0.55f, 0.25f, {450, 360}}, {0.05f, 0.5f, {0, 240}}};
  SDL_SetWindowSize(window.window(), 1000, 480);
  for (const Case& c : cases) {
    began.clear();
    runFrames(4, 60.0, [&](std::int64_t f) {
      if (f != 1) return;
      SDL_Event e{};
      e.type = SDL_FINGERDOWN;
      e.tfinger.fingerId = 7;
      e.tfinger.x = c.x;
      e.tfinger.y = c.y;
      push(e);
    });
    ASSERT_EQ(began.size(), 1u);
    EXPECT_NEAR(began[0].location.x, c.canvas.x, 1e-3) << c.x;
    EXPECT_NEAR(began[0].location.y, c.canvas.y, 1e-3) << c.y;
    EXPECT_NE(began[0].id, 0) << "fingers are not the mouse";
  }
}

TEST_F(WindowLoopTest, KeysAreReleasedAsTheGameNamesThem) {
  const SDL_Scancode codes[] = {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_AC_BACK, SDL_SCANCODE_BACKSPACE,
                                SDL_SCANCODE_RETURN, SDL_SCANCODE_SPACE,   SDL_SCANCODE_A};
  runFrames(4, 60.0, [&](std::int64_t f) {
    if (f != 1) return;
    for (SDL_Scancode code : codes) {
      SDL_Event e{};
      e.type = SDL_KEYUP;
      e.key.keysym.scancode = code;
      push(e);
    }
  });
  EXPECT_EQ(keys, (std::vector<Key>{Key::Escape, Key::Escape, Key::Backspace, Key::Enter,
                                    Key::Space, Key::Other}));
  EXPECT_TRUE(isBackKey(keys[1]));
}

// A held key is one touch however long its repeats go on; the arrows' repeats move the focus.
TEST_F(WindowLoopTest, KeysReachTheStageAsPressesAndReleases) {
  runFrames(6, 60.0, [&](std::int64_t f) {
    if (f == 1) pushKey(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
    if (f == 2) pushKey(SDL_KEYDOWN, SDL_SCANCODE_SPACE, KMOD_NONE, true);
    if (f == 3) pushKey(SDL_KEYUP, SDL_SCANCODE_SPACE);
  });
  ASSERT_EQ(began.size(), 1u);
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(began[0].id, touchIdOfKey(Key::Space));
  EXPECT_FLOAT_EQ(began[0].location.x, 400) << "no button here: the canvas centre";
  EXPECT_EQ(keys, std::vector<Key>{Key::Space});

  std::vector<NodePtr> row;
  for (float x : {100.0f, 300.0f, 500.0f, 700.0f}) {
    row.push_back(Sprite::create(engine(), "image/white.png"));
    row.back()->setPosition(x, 240);
    row.back()->setButtonMark(ButtonMark::Button);
    layer->addChild(row.back());
  }
  auto focused = [&] { return engine().stage().focus().current(*scene)->node; };
  runFrames(5, 60.0, [&](std::int64_t f) {
    if (f == 1) pushKey(SDL_KEYDOWN, SDL_SCANCODE_RIGHT);
    if (f == 2) pushKey(SDL_KEYDOWN, SDL_SCANCODE_RIGHT, KMOD_NONE, true);
    if (f == 3) pushKey(SDL_KEYDOWN, SDL_SCANCODE_RIGHT, KMOD_NONE, true);
  });
  EXPECT_EQ(focused(), row[3]);
  runFrames(3, 60.0, [&](std::int64_t f) {
    if (f == 1) pushKey(SDL_KEYDOWN, SDL_SCANCODE_TAB, KMOD_LSHIFT);
  });
  EXPECT_EQ(focused(), row[2]) << "Shift+Tab goes back";
  runFrames(3, 60.0, [&](std::int64_t f) {
    if (f == 1) pushKey(SDL_KEYDOWN, SDL_SCANCODE_TAB);
  });
  EXPECT_EQ(focused(), row[3]);
}

// F11 and Alt+Enter belong to the window: they switch full screen even while an overlay takes
// the game's input, and neither they nor their releases reach the game.
TEST_F(WindowLoopTest, F11AndAltEnterSwitchFullScreenAndBackToTheSameWindow) {
  SDL_SetWindowSize(window.window(), 640, 400);
  SDL_SetWindowPosition(window.window(), 30, 40);
  options.interceptEvent = [](const SDL_Event&) { return true; };
  SDL_Rect desktop;
  ASSERT_EQ(SDL_GetDisplayBounds(0, &desktop), 0);
  struct Step {
    SDL_Scancode code;
    Uint16 mod;
    bool fullscreen;
  };
  for (const Step& step :
       {Step{SDL_SCANCODE_F11, KMOD_NONE, true}, Step{SDL_SCANCODE_F11, KMOD_NONE, false},
        Step{SDL_SCANCODE_RETURN, KMOD_LALT, true},
        Step{SDL_SCANCODE_KP_ENTER, KMOD_RALT, false}}) {
    runFrames(4, 60.0, [&](std::int64_t f) {
      if (f == 1) pushKey(SDL_KEYDOWN, step.code, step.mod);
      if (f == 2) pushKey(SDL_KEYDOWN, step.code, step.mod, true);  // held: no second switch
      if (f == 3) pushKey(SDL_KEYUP, step.code, step.mod);
    });
    EXPECT_EQ(window.isFullscreen(), step.fullscreen);
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window.window(), &x, &y);
    SDL_GetWindowSize(window.window(), &w, &h);
    if (step.fullscreen) {
      EXPECT_EQ(w, desktop.w);
      EXPECT_EQ(h, desktop.h);
    } else {
      EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{30, 40, 640, 400}));
    }
    const WindowPlacement kept = window.placement();
    EXPECT_EQ(kept, (WindowPlacement{30, 40, 640, 400, step.fullscreen}))
        << "the window to come back to";
  }
  options.interceptEvent = nullptr;
  runFrames(3, 60.0, [&](std::int64_t f) {
    if (f == 1) pushKey(SDL_KEYUP, SDL_SCANCODE_RETURN);  // a plain Enter is the game's
  });
  EXPECT_TRUE(began.empty());
  EXPECT_EQ(keys, std::vector<Key>{Key::Enter});
}

// A controller plugged in while the game runs is the same engine input as the keyboard; pulled
// out with A held, its touch ends (the robot would otherwise rise for good).
TEST_F(WindowLoopTest, AGamepadPluggedInWhileRunningPlaysAndPullingItOutLetsGo) {
  std::optional<VirtualPad> pad;
  runFrames(12, 60.0, [&](std::int64_t f) {
    if (f == 1) pad.emplace();
    if (f == 3) pad->button(SDL_CONTROLLER_BUTTON_B, true);
    if (f == 4) pad->button(SDL_CONTROLLER_BUTTON_B, false);
    if (f == 5) pad->button(SDL_CONTROLLER_BUTTON_A, true);
    if (f == 8) pad->unplug();
  });
  ASSERT_EQ(began.size(), 1u);
  EXPECT_EQ(began[0].id, touchIdOfKey(Key::PadA));
  EXPECT_EQ(ended.size(), 1u) << "pulled out with A held";
  EXPECT_EQ(keys, (std::vector<Key>{Key::PadB, Key::PadA}));
  EXPECT_TRUE(isBackKey(keys[0]));
}

// What a watcher of a replay presses: the keyboard's keys and a pad's buttons, named as the game
// names them, and none of them reaches the stage once taken.
TEST_F(WindowLoopTest, AKeyTakenBeforeTheStageIsNamedAsTheGameNamesItFromAKeyboardOrAPad) {
  std::vector<std::pair<Key, bool>> taken;
  options.interceptKey = [&](Key key, bool pressed) {
    taken.emplace_back(key, pressed);
    return true;
  };
  std::optional<VirtualPad> pad;
  runFrames(8, 60.0, [&](std::int64_t f) {
    if (f == 1) pad.emplace();
    if (f == 2) pad->button(SDL_CONTROLLER_BUTTON_B, true);
    if (f == 3) pad->button(SDL_CONTROLLER_BUTTON_B, false);
    if (f == 4) pushKey(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
    if (f == 5) pushKey(SDL_KEYUP, SDL_SCANCODE_ESCAPE);
    if (f == 6) pushKey(SDL_KEYUP, SDL_SCANCODE_AC_BACK);
  });
  const std::vector<std::pair<Key, bool>> expected = {{Key::PadB, true},
                                                      {Key::PadB, false},
                                                      {Key::Escape, true},
                                                      {Key::Escape, false},
                                                      {Key::Escape, false}};
  EXPECT_EQ(taken, expected);
  for (const auto& [key, pressed] : taken) EXPECT_TRUE(isBackKey(key));
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(began.empty());
}

TEST_F(WindowLoopTest, DrawsTheStageAndTheOverlayAndTakesAScreenshot) {
  auto sprite = Sprite::create(engine(), "image/updown.png");
  sprite->setPosition(400, 240);
  sprite->setScale(4);
  layer->addChild(sprite);
  const auto file = std::filesystem::temp_directory_path() /
                    ("ro-sdl-window-" + std::to_string(::getpid()) + ".png");
  options.screenshotAt = 0.25;
  options.screenshotFile = file;
  int overlays = 0;
  options.overlay = [&](SDL_Renderer* r) {
    EXPECT_EQ(r, window.renderer());
    ++overlays;
    SDL_SetRenderDrawColor(r, 0, 255, 0, 255);
    const SDL_Rect banner{0, 0, 800, 20};  // y down: the top of the canvas
    SDL_RenderFillRect(r, &banner);
  };
  const LoopResult result = runFrames(30, 60.0);
  EXPECT_EQ(overlays, result.frames);
  SurfacePtr shot(IMG_Load(file.c_str()));
  std::filesystem::remove(file);
  ASSERT_TRUE(shot) << IMG_GetError();
  ASSERT_EQ(shot->w, 800);
  ASSERT_EQ(shot->h, 480);
  SurfacePtr rgba(SDL_ConvertSurfaceFormat(shot.get(), SDL_PIXELFORMAT_ABGR8888, 0));
  auto pixel = [&](int x, int y) {
    const auto* p = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
    return SDL_Color{p[0], p[1], p[2], p[3]};
  };
  EXPECT_EQ(pixel(400, 200).r, 255) << "the image's red top half, above the centre";
  EXPECT_EQ(pixel(400, 280).b, 255) << "its blue bottom half";
  EXPECT_EQ(pixel(100, 10).g, 255) << "the overlay's banner";
  EXPECT_EQ(pixel(100, 400).r, 0);
}

TEST_F(WindowLoopTest, TellsAFileDescriptorOnceWhenTheFirstFrameIsPresented) {
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_NONBLOCK), 0);
  options.firstPresentFd = fds[1];
  int marksAtFirstFrame = -1;
  const LoopResult result = runFrames(5, 60.0, [&](std::int64_t f) {
    if (f == 1) {
      char byte;
      marksAtFirstFrame = static_cast<int>(::read(fds[0], &byte, 1));
    }
  });
  char rest[8];
  const auto later = ::read(fds[0], rest, sizeof rest);
  ::close(fds[0]);
  ::close(fds[1]);
  EXPECT_EQ(result.frames, 5);
  EXPECT_EQ(marksAtFirstFrame, 1) << "one byte, there before the second frame starts";
  EXPECT_EQ(later, -1) << "and none for the frames after";
}

TEST(LoopOptionsTest, ReadTheFirstPresentDescriptorFromTheEnvironment) {
  ::setenv("RO_FIRST_PRESENT_FD", "7", 1);
  EXPECT_EQ(LoopOptions::fromEnvironment().firstPresentFd, 7);
  ::setenv("RO_FIRST_PRESENT_FD", "seven", 1);
  EXPECT_EQ(LoopOptions::fromEnvironment().firstPresentFd, -1);
  ::unsetenv("RO_FIRST_PRESENT_FD");
  EXPECT_EQ(LoopOptions::fromEnvironment().firstPresentFd, -1);
}

}  // namespace
}  // namespace ro::sdl::test
