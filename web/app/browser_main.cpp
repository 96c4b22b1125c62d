// The game in the browser: the engine and the game as on the desktop, the web backend's
// services, and the frame driver called from requestAnimationFrame. The page (web/page) has
// loaded every file into the module's file system before this runs, and the site's settings.txt
// as /settings.txt when the site has one.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <ctime>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "app/loading_scene.h"
#include "app/robo_orchard_app.h"
#include "app/settings.h"
#include "replay/run_archive.h"
#include "ro/bridge/watched_shelf.h"
#include "ro/durable_file.h"
#include "ro/engine.h"
#include "ro/file_ops.h"
#include "ro/frame_driver.h"
#include "ro/settings_text.h"
#include "ro/stderr_line.h"
#include "ro/text/metrics_text_measurer.h"
#include "ro/web/web_bridge.h"
#include "ro/web/web_gamepads.h"
#include "ro/web/web_renderer.h"
#include "ro/web/web_services.h"
#include "ro/web/web_shelf.h"
#include "ro/web/web_store.h"

namespace {

class WallClock final : public ro::Clock {
 public:
  std::int64_t nowSeconds() override { return static_cast<std::int64_t>(std::time(nullptr)); }
};

// Everything the page keeps for as long as it is open.
struct BrowserGame {
  ro::web::WebSound sound;
  ro::web::WebStore store;
  ro::web::WebBridge bridge;
  ro::web::WebShelf shelf;  // the runs' replays, the player's record, the outbox
  // A level's new best run goes to the shared leaderboard too, when the site names one.
  ro::bridge::WatchedShelf files{shelf, [this](std::string_view name, std::string_view bytes) {
                                   if (game::isBestRunName(name))
                                     bridge.submitRun(std::string(bytes));
                                 }};
  WallClock clock;
  ro::web::ConsoleLog log;
  ro::text::MetricsTextMeasurer text{"assets"};
  ro::web::PageDisplay display;
  ro::Engine engine{"assets",
                    ro::Services{sound, store, bridge, clock, log, text, display, &files}};
  game::RoboOrchardApp app{engine};
  ro::FrameDriver driver{engine.stage()};
  ro::web::WebRenderer renderer{text};
  ro::web::WebGamepads gamepads{ro::GamepadKeys::toStage(engine.stage())};
  bool background = false;
  double lastNow = 0;
  double holdAt = -1;  // a test's stepping: one tick a frame up to this tick, then none
  // What the page has fetched: 0 the first picture's files, 1 the loading screen's own too,
  // 2 everything (ro_web_files_in).
  int filesIn = 0;
  std::optional<std::string> keptFile;  // the last file a test read off the shelf
};

std::unique_ptr<BrowserGame> page;

// The loading screen's last ticks before it changes to the menu, which needs every file.
constexpr double kLoadingScreenTicks = game::LoadingScene::kShowSeconds / ro::Stage::kTickSeconds;

// Whether the files the page has fetched so far let the next tick run: the first picture is
// drawn at once, the loading screen runs once its own pictures are in, and waits at its end for
// the rest.
bool filesAllowTick(const ro::Stage& stage) {
  if (page->filesIn >= 2) return true;
  return page->filesIn == 1 && static_cast<double>(stage.tickIndex()) + 2 < kLoadingScreenTicks;
}

EM_BOOL onAnimationFrame(double milliseconds, void*) {
  page->lastNow = milliseconds / 1000.0;
  if (page->background) return EM_TRUE;
  // What the storage refused, tried again once its pause is over.
  page->store.retryIfDue(milliseconds);
  page->shelf.retryIfDue(milliseconds);
  page->gamepads.poll(page->lastNow);
  ro::Stage& stage = page->engine.stage();
  const bool mayTick = filesAllowTick(stage);
  if (page->holdAt >= 0 || !mayTick) {
    if (mayTick && static_cast<double>(stage.tickIndex()) < page->holdAt && !stage.paused()) {
      stage.tick();
    }
    page->driver.draw(page->renderer);
    page->driver.restart(page->lastNow);  // released, the game goes on from here, not in a rush
    return EM_TRUE;
  }
  page->driver.frame(page->lastNow, page->renderer);
  return EM_TRUE;
}

ro::Key keyOf(int code) {
  switch (code) {
    case 0:
      return ro::Key::Escape;
    case 1:
      return ro::Key::Backspace;
    case 2:
      return ro::Key::Enter;
    case 3:
      return ro::Key::Space;
    case 5:
      return ro::Key::Up;
    case 6:
      return ro::Key::Down;
    case 7:
      return ro::Key::Left;
    case 8:
      return ro::Key::Right;
    case 9:
      return ro::Key::Tab;
    case 10:
      return ro::Key::BackTab;
    default:
      return ro::Key::Other;
  }
}

}  // namespace

// What the page calls (web/page/game.js).
extern "C" {

EMSCRIPTEN_KEEPALIVE void ro_web_touch(int began, int id, float x, float y) {
  if (!page) return;
  const ro::Touch touch{id, {x, y}};
  if (began) {
    page->engine.stage().queueTouchBegan(touch);
  } else {
    page->engine.stage().queueTouchEnded(touch);
  }
}

// 0 escape (and the platform's back), 1 backspace, 2 enter, 3 space, 4 any other, 5–8 the
// arrows up, down, left, right, 9 tab, 10 shift+tab.
EMSCRIPTEN_KEEPALIVE void ro_web_key(int code) {
  if (page) page->engine.stage().queueKeyReleased(keyOf(code));
}

// A key goes down (repeat: held, and the browser repeats it).
EMSCRIPTEN_KEEPALIVE void ro_web_key_down(int code, int repeat) {
  if (page) page->engine.stage().queueKeyPressed(keyOf(code), repeat != 0);
}

// A hidden page is the background, a visible one the foreground.
EMSCRIPTEN_KEEPALIVE void ro_web_visibility(int visible, double milliseconds) {
  if (!page || page->background == !visible) return;
  page->background = !visible;
  if (page->background) {
    page->app.enteredBackground();
    // The page may be closed from the background: the last chance to save what was refused.
    page->store.retryIfDue(milliseconds, true);
    page->shelf.retryIfDue(milliseconds, true);
  } else {
    page->app.willEnterForeground();
    page->driver.restart(milliseconds / 1000.0);
  }
}

// The page has fetched the first picture's files (0), the loading screen's own (1), everything
// (2).
EMSCRIPTEN_KEEPALIVE void ro_web_files_in(int step) {
  if (page) page->filesIn = step;
}

// The test hooks: the stage's tick counter and the draw calls of the last frame.
EMSCRIPTEN_KEEPALIVE double ro_web_tick_index() {
  return page ? static_cast<double>(page->engine.stage().tickIndex()) : -1;
}
// Tests step the game: from now on one tick a frame until tick `tick`, then it holds there
// (still drawing); a negative tick lets it run at its own pace again.
EMSCRIPTEN_KEEPALIVE void ro_web_hold_at(double tick) {
  if (page) page->holdAt = tick;
}
// A stored key as the game reads it.
EMSCRIPTEN_KEEPALIVE int ro_web_stored(const char* key) {
  return page ? page->store.getInt(key) : 0;
}
// A file of the shelf as the game reads it ("replays/level1-last.replay"): its bytes, of which
// ro_web_kept_file_size() tells the count, or null when none is kept. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* ro_web_kept_file(const char* name) {
  if (!page) return nullptr;
  page->keptFile = page->shelf.read(name, std::numeric_limits<std::size_t>::max());
  return page->keptFile ? page->keptFile->data() : nullptr;
}
EMSCRIPTEN_KEEPALIVE int ro_web_kept_file_size() {
  return page && page->keptFile ? static_cast<int>(page->keptFile->size()) : 0;
}

// The canvas in points, from the game's display settings: the page letterboxes it.
EMSCRIPTEN_KEEPALIVE int ro_web_design_width() {
  return page ? static_cast<int>(page->engine.displaySettings().designSize.w) : 0;
}
EMSCRIPTEN_KEEPALIVE int ro_web_design_height() {
  return page ? static_cast<int>(page->engine.displaySettings().designSize.h) : 0;
}
EMSCRIPTEN_KEEPALIVE int ro_web_draw_calls() {
  return page ? static_cast<int>(page->renderer.lastRuns()) : 0;
}

// A test keeps a file as the game does, through the watched shelf ("replays/level1-best.replay"):
// what a run played to its panel would have done.
EMSCRIPTEN_KEEPALIVE void ro_web_keep_file(const char* name, const char* bytes, int size) {
  if (page) page->files.write(name, std::string_view(bytes, static_cast<std::size_t>(size)));
}
}

namespace {

// The site's settings (settings.txt beside index.html), in the desktop's settings file format
// and read by its parser. The site's operator writes it; nothing a link or the page's address
// holds can set a setting, so no crafted link can send the player's secret elsewhere. A file
// with a bad line is told in one line and none of it is used.
void applySiteSettings(ro::Engine& engine) {
  // A settings file is a few lines: one past this is no site's, and is not read.
  constexpr std::size_t kMostBytes = 64 * 1024;
  const ro::FileReadResult read =
      ro::readWholeFile(ro::posixFileOps(), "/settings.txt", kMostBytes);
  if (read.outcome == ro::ReadOutcome::kAbsent) return;
  if (!read.ok()) {
    ro::writeStderrLine("settings.txt: " + read.problem + "; the site's settings are not used");
    return;
  }
  const ro::SettingsText settings =
      ro::parseSettingsText(read.bytes, "settings.txt", game::settings::kKnownKeys);
  if (settings.error) {
    ro::writeStderrLine(*settings.error + "; the site's settings are not used");
    return;
  }
  for (const auto& [key, value] : settings.entries) engine.setSetting(key, value);
}

}  // namespace

int main() {
  ro::setStderrProgramName("robo-orchard");
  page = std::make_unique<BrowserGame>();  // lives as long as the page
  applySiteSettings(page->engine);
  page->bridge.setLeaderboardId(game::settings::leaderboardId(page->engine));
  page->bridge.goOnline({.serverUrl = game::settings::leaderboardUrl(page->engine),
                         .playerName = game::settings::playerName(page->engine)},
                        page->shelf);
  // A page has nothing to quit to: the main menu's back key does nothing here.
  page->engine.stage().refuseEnd();
  page->app.initContextAttributes();
  if (!page->app.launchFinished()) {
    ro::writeStderrLine("the game did not start");
    return 1;
  }
  page->driver.restart(emscripten_get_now() / 1000.0);
  emscripten_request_animation_frame_loop(onAnimationFrame, nullptr);
  return 0;
}
