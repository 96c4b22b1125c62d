#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>

#include "driver_allocations.h"
#include "ro/frame_driver.h"
#include "ro/sdl/gamepad_input.h"
#include "ro/sdl/letterbox.h"
#include "ro/sdl/sdl_window.h"
#include "ro/stage.h"
#include "ro/stderr_line.h"

namespace ro::sdl {
namespace {

ro::Key keyOf(const SDL_Keysym& key) {
  switch (key.scancode) {
    case SDL_SCANCODE_ESCAPE:
    case SDL_SCANCODE_AC_BACK:
      return ro::Key::Escape;
    case SDL_SCANCODE_BACKSPACE:
      return ro::Key::Backspace;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return ro::Key::Enter;
    case SDL_SCANCODE_SPACE:
      return ro::Key::Space;
    case SDL_SCANCODE_UP:
      return ro::Key::Up;
    case SDL_SCANCODE_DOWN:
      return ro::Key::Down;
    case SDL_SCANCODE_LEFT:
      return ro::Key::Left;
    case SDL_SCANCODE_RIGHT:
      return ro::Key::Right;
    case SDL_SCANCODE_TAB:
      return (key.mod & KMOD_SHIFT) != 0 ? ro::Key::BackTab : ro::Key::Tab;
    default:
      return ro::Key::Other;
  }
}

// Mouse touches are id 0; fingers get ids of their own so two can be held at once.
int touchIdOf(SDL_FingerID finger) { return 1 + static_cast<int>(finger & 0x3fffffff); }

// F11 and Alt+Enter switch full screen; they belong to the window, not to the game.
bool isFullscreenKey(const SDL_KeyboardEvent& key) {
  const SDL_Scancode code = key.keysym.scancode;
  const bool enter = code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER;
  return code == SDL_SCANCODE_F11 || (enter && (key.keysym.mod & KMOD_ALT) != 0);
}

bool isControllerDeviceEvent(Uint32 type) {
  return type == SDL_CONTROLLERDEVICEADDED || type == SDL_CONTROLLERDEVICEREMOVED;
}

}  // namespace

LoopOptions LoopOptions::fromEnvironment() {
  LoopOptions options;
  if (const char* at = std::getenv("RO_SCREENSHOT_AT")) {
    const std::string setting(at);
    const auto colon = setting.find(':');
    if (colon != std::string::npos && colon + 1 < setting.size()) {
      char* end = nullptr;
      const double seconds = std::strtod(setting.c_str(), &end);
      if (end == setting.c_str() + colon && seconds >= 0) {
        options.screenshotAt = seconds;
        options.screenshotFile = setting.substr(colon + 1);
      }
    }
    if (!options.screenshotAt) {
      writeStderrLine("RO_SCREENSHOT_AT should be SECONDS:FILE, not \"" + setting + "\"");
    }
  }
  if (const char* frames = std::getenv("RO_MAX_FRAMES")) {
    options.maxPresents = std::max(0LL, std::atoll(frames));
  }
  if (const char* ticks = std::getenv("RO_MAX_TICKS")) {
    options.maxTicks = std::max(0LL, std::atoll(ticks));
  }
  if (const char* fd = std::getenv("RO_FIRST_PRESENT_FD")) {
    char* end = nullptr;
    const long n = std::strtol(fd, &end, 10);
    if (end != fd && *end == '\0' && n >= 0 && n <= INT_MAX) {
      options.firstPresentFd = static_cast<int>(n);
    } else {
      writeStderrLine(std::string("RO_FIRST_PRESENT_FD should be a file descriptor, not \"") + fd +
                      "\"");
    }
  }
  return options;
}

// The window is the frame driver's sink: the driver builds the stage's list, the loop shows it.
class SdlWindow::Loop final : public ro::FrameSink {
 public:
  Loop(SdlWindow& window, ro::Engine& engine, ro::Application& app, const LoopOptions& options)
      : window_(window),
        engine_(engine),
        app_(app),
        options_(options),
        driver_(engine.stage(), options.maxTicksPerFrame),
        // Through the loop, so that what takes the keys first (a replay's watcher) sees the
        // pads' too.
        gamepads_(
            [this](ro::Key key, bool pressed, bool repeat) { gameKey(key, pressed, repeat); }) {}

  LoopResult run() {
    driver_.restart(now());
    ro::Stage& stage = engine_.stage();
    while (!quit_ && !stage.ended()) {
      if (options_.maxFrames > 0 && result_.frames >= options_.maxFrames) break;
      if (options_.maxPresents > 0 && result_.presents >= options_.maxPresents) break;
      if (ticksUsedUp()) break;
      if (options_.onFrame) options_.onFrame(result_.frames);
      pollEvents();
      if (quit_) break;
      const int ticked = runTicks();
      if (stage.ended()) break;
      if (background_) {
        // Minimised or behind other windows: nothing moves, so nothing new to draw; but what
        // the window system uncovered or resized is painted again with the last picture.
        if (repaintWanted_) drawFrame();
        repaintWanted_ = false;
        sleep(0.05);
        ++result_.frames;
        continue;
      }
      // A picture is shown once for each step of the game (and the first, and on request):
      // drawing one again with no tick between shows nothing new and costs a frame's work.
      const bool fresh = ticked > 0 || result_.presents == 0 || repaintWanted_;
      repaintWanted_ = false;
      if (fresh) drawFrame();
      ++result_.frames;
      // With vsync the present has waited for the display; otherwise, or when this frame had
      // nothing new, the loop waits for the next tick to fall due, to the sleep's precision
      // rather than in whole milliseconds (which ran the loop at 63.6 frames a second).
      if (!fresh || !window_.vsync()) sleep(driver_.nextTickAt() - now());
    }
    result_.droppedTicks = driver_.droppedTicks();
    result_.quitRequested = quit_;
    return result_;
  }

 private:
  double now() {
    if (options_.now) return options_.now();
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
  }

  void sleep(double seconds) {
    if (options_.sleep) {
      options_.sleep(seconds);
    } else if (seconds > 0) {
      std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }
  }

  // The engine's frame driver, as the browser's animation frames use it: time spent paused is
  // not owed, so the first tick after it sees no stall. Returns the ticks that ran.
  int runTicks() {
    const int ran = driver_.runTicks(now());
    result_.ticks += ran;
    return ran;
  }

  // Checked between frames: a frame may run a few ticks past the bound.
  bool ticksUsedUp() const { return options_.maxTicks > 0 && result_.ticks >= options_.maxTicks; }

  void drawFrame() { driver_.draw(*this); }

  void present(const ro::DrawList& frame) override {
    window_.drawer().draw(frame);
    if (options_.overlay) options_.overlay(window_.renderer());
    if (options_.screenshotAt && !screenshotTaken_ &&
        result_.ticks >= std::llround(*options_.screenshotAt / ro::Stage::kTickSeconds)) {
      screenshotTaken_ = true;
      // Before the present: afterwards the back buffer's content is undefined.
      if (auto error = window_.screenshot(options_.screenshotFile)) {
        writeStderrLine(*error);
        result_.screenshotFailed = true;
      }
    }
    DriverAllocations drivers;  // the graphics driver sets itself up at the first present
    SDL_RenderPresent(window_.renderer());
    ++result_.presents;
    if (options_.firstPresentFd >= 0 && !presentTold_) {
      presentTold_ = true;
      const char mark = '\n';
      (void)!::write(options_.firstPresentFd, &mark, 1);  // a parent that went away cannot hear
    }
  }

  void pollEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      // Whatever has the input (the leaderboard's overlay too), the window still switches full
      // screen, and a controller plugged in is opened all the same.
      if (windowKey(event)) continue;
      if (isControllerDeviceEvent(event.type)) {
        gamepads_.handle(event, now());
        continue;
      }
      if (options_.interceptEvent && options_.interceptEvent(event)) continue;
      handle(event);
    }
    gamepads_.update(now());
  }

  // Takes F11 and Alt+Enter, and their releases, from the game.
  bool windowKey(const SDL_Event& event) {
    if (event.type == SDL_KEYDOWN && isFullscreenKey(event.key)) {
      if (event.key.repeat == 0) window_.toggleFullscreen();
      windowKeysHeld_.insert(event.key.keysym.scancode);
      return true;
    }
    return event.type == SDL_KEYUP && windowKeysHeld_.erase(event.key.keysym.scancode) > 0;
  }

  void handle(const SDL_Event& event) {
    ro::Stage& stage = engine_.stage();
    const Size canvas = window_.drawer().canvas();
    switch (event.type) {
      case SDL_QUIT:
        quit_ = true;
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        // Touches already come as fingers; SDL's mouse copies of them would count twice.
        if (event.button.button != SDL_BUTTON_LEFT || event.button.which == SDL_TOUCH_MOUSEID) {
          break;
        }
        const ro::Touch touch{0, logicalToCanvas(static_cast<float>(event.button.x),
                                                 static_cast<float>(event.button.y), canvas)};
        if (event.type == SDL_MOUSEBUTTONDOWN) {
          stage.queueTouchBegan(touch);
        } else {
          stage.queueTouchEnded(touch);
        }
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERUP: {
        // With a logical size, SDL has already taken the letterbox out: the position is a
        // fraction of the canvas, and a finger on a bar is clamped to the canvas edge.
        const Vec2 at{event.tfinger.x * canvas.w, event.tfinger.y * canvas.h};
        const ro::Touch touch{touchIdOf(event.tfinger.fingerId),
                              logicalToCanvas(at.x, at.y, canvas)};
        if (event.type == SDL_FINGERDOWN) {
          stage.queueTouchBegan(touch);
        } else {
          stage.queueTouchEnded(touch);
        }
        break;
      }
      case SDL_KEYDOWN:
        // A held key repeats; the stage lets a repeat move the focus but start no new touch.
        gameKey(keyOf(event.key.keysym), true, event.key.repeat != 0);
        break;
      case SDL_KEYUP:
        gameKey(keyOf(event.key.keysym), false, false);
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        gamepads_.handle(event, now());
        break;
      case SDL_WINDOWEVENT:
        windowEvent(event.window.event);
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        minimized_ = true;
        updateBackground();
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        minimized_ = false;
        updateBackground();
        break;
      default:
        break;
    }
  }

  // The keyboard's keys and the gamepads' buttons alike.
  void gameKey(ro::Key key, bool pressed, bool repeat) {
    if (options_.interceptKey && options_.interceptKey(key, pressed)) return;
    if (pressed) {
      engine_.stage().queueKeyPressed(key, repeat);
    } else {
      engine_.stage().queueKeyReleased(key);
    }
  }

  void windowEvent(Uint8 kind) {
    switch (kind) {
      case SDL_WINDOWEVENT_MINIMIZED:
        minimized_ = true;
        break;
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_MAXIMIZED:
        minimized_ = false;
        break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        focused_ = false;
        break;
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        focused_ = true;
        break;
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        repaintWanted_ = true;
        return;
      default:
        return;
    }
    updateBackground();
  }

  // Minimising brings a focus loss too, and restoring a gain: the app hears each change once.
  void updateBackground() {
    const bool background = minimized_ || !focused_;
    if (background == background_) return;
    background_ = background;
    if (background) {
      app_.enteredBackground();
    } else {
      app_.willEnterForeground();
      driver_.restart(now());
    }
  }

  SdlWindow& window_;
  ro::Engine& engine_;
  ro::Application& app_;
  const LoopOptions& options_;
  ro::FrameDriver driver_;
  GamepadInput gamepads_;
  std::set<SDL_Scancode> windowKeysHeld_;
  LoopResult result_;
  bool quit_ = false;
  bool minimized_ = false;
  bool focused_ = true;  // a window manager may never send the first focus gain
  bool background_ = false;
  bool repaintWanted_ = false;  // the window system asked for its content again
  bool screenshotTaken_ = false;
  bool presentTold_ = false;
};

LoopResult SdlWindow::run(ro::Engine& engine, ro::Application& app, const LoopOptions& options) {
  if (!isOpen()) return {};
  Loop loop(*this, engine, app, options);
  return loop.run();
}

}  // namespace ro::sdl
