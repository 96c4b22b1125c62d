/*
 * Plays the game for a fixed number of ticks on random input, relaunching it on the same data
 * folder whenever it ends. The platform's trace goes to a TraceWatcher that outlives the launches,
 * so its counts and last written values span the whole run. Input is drawn from one generator
 * seeded by seed and level, so adding or moving a draw changes what a seed replays. When the last
 * launch is gone, checkStore compares the file with what the watcher saw.
 */
#include "soak_run.h"

#include <array>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <sstream>
#include <streambuf>
#include <unistd.h>

#include "app/robo_orchard_app.h"
#include "ro/file_store.h"
#include "ro/headless/headless_platform.h"

namespace soak {

namespace {

// Reads the trace as it is written: counts scene changes and clears, and keeps the last value
// written to every key, which the file must hold once the run is over.
class TraceWatcher : public std::streambuf {
 public:
  std::map<std::string, int, std::less<>> lastWritten;
  std::int64_t scenes = 0;
  std::int64_t clears = 0;
  bool quit = false;

 protected:
  // No buffer is set up, so each character arrives here. A line counts only once its newline
  // comes.
  int overflow(int c) override {
    if (c == '\n') {
      take(line_);
      line_.clear();
    } else if (c != EOF) {
      line_.push_back(static_cast<char>(c));
    }
    return c;
  }

 private:
  // Expects a tick, a word, then arguments: "812 set LV3CLEAR 1" records the value and adds a
  // clear. Writing 1 again counts again.
  void take(const std::string& line) {
    std::istringstream words(line);
    std::string tick, word;
    words >> tick >> word;
    if (word == "scene") {
      ++scenes;
    } else if (word == "quit") {
      quit = true;
    } else if (word == "set") {
      std::string key;
      int value = 0;
      words >> key >> value;
      lastWritten[key] = value;
      if (key.starts_with("LV") && key.ends_with("CLEAR") && value == 1) ++clears;
    }
  }
  std::string line_;
};

std::int64_t residentKb() {
  std::ifstream statm("/proc/self/statm");
  std::int64_t pages = 0, resident = 0;
  statm >> pages >> resident;
  // The second statm field counts pages: with 4096-byte pages, 2500 of them are 10000 KB.
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Places a player would touch: the buttons of every screen, the level numbers, and the middle.
constexpr std::array<ro::Vec2, 20> kTargets = {{{350, 115}, {455, 115}, {40, 449},  {100, 449},
                                                {750, 52},  {140, 279}, {275, 279}, {410, 279},
                                                {545, 279}, {680, 279}, {140, 143}, {275, 143},
                                                {410, 143}, {545, 143}, {680, 143}, {323, 92},
                                                {470, 92},  {400, 240}, {400, 240}, {400, 240}}};

// One launch of the game: from start-up until it ends from the main menu (or the run is over).
struct Launch {
  Launch(const SoakOptions& o, int startLevel, std::int64_t clock, std::ostream& out)
      : platform(ro::headless::HeadlessOptions{o.assets, o.dataDir, clock, {.synchronous = true}},
                 out),
        app(platform.engine(), startLevel) {
    app.initContextAttributes();
    app.launchFinished();
  }
  // Declared before app, which uses its engine, so it is built first and destroyed last.
  ro::headless::HeadlessPlatform platform;
  game::RoboOrchardApp app;
};

std::optional<std::string> checkStore(const SoakOptions& o, const TraceWatcher& watcher) {
  ro::FileStore reread(o.dataDir, {.synchronous = true});
  for (const auto& [key, value] : watcher.lastWritten) {
    const int onDisk = reread.getInt(key);
    if (onDisk != value) {
      return "store file holds " + key + "=" + std::to_string(onDisk) + " but the game last wrote " +
             std::to_string(value);
    }
  }
  // The second pass covers every key in the file, including those the trace did not mention.
  for (const auto& [key, value] : reread.values()) {
    const bool flag = key.ends_with("CLEAR") || key == "SOUND" || key == "NEW";
    if (flag && value != 0 && value != 1) return key + " holds " + std::to_string(value);
    if (value < 0) return key + " is negative: " + std::to_string(value);
  }
  return std::nullopt;
}

}  // namespace

SoakReport runSoak(const SoakOptions& o) {
  SoakReport report;
  TraceWatcher watcher;
  std::ostream trace(&watcher);
  // Seed 1 with level 2 starts from 1000005, so each level gets its own sequence under one seed.
  std::mt19937_64 rng(o.seed * 1000003u + static_cast<std::uint64_t>(o.level));
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  // Taken from the seed rather than the real time, so a replay sees the same clock.
  std::int64_t clock = 1'700'000'000 + static_cast<std::int64_t>(o.seed % 100000);

  auto launch = std::make_unique<Launch>(o, o.level, clock, trace);
  report.launches = 1;
  bool held = false;
  int backgroundTicks = 0;

  for (report.ticks = 0; report.ticks < o.ticks; ++report.ticks) {
    // Fetched anew each tick, because a relaunch replaces the engine.
    ro::Engine& engine = launch->platform.engine();
    ro::Stage& stage = engine.stage();
    if (stage.ended() || watcher.quit) {
      // The player closed the game from the menu: start it again on the same data.
      watcher.quit = false;
      // The new stage has not seen the old press, so no release may follow it.
      held = false;
      // Destroyed before the next one is built, so its saves are finished when the new launch
      // opens the folder. Plain assignment would build the new one first.
      launch.reset();
      clock += 60;
      launch = std::make_unique<Launch>(o, 0, clock, trace);
      ++report.launches;
      continue;
    }
    if (backgroundTicks > 0) {
      // Set to 30 on leaving, the count reaches zero 30 ticks later and the game returns. Touches
      // and ticks go on meanwhile.
      if (--backgroundTicks == 0) launch->app.willEnterForeground();
    } else if (unit(rng) < 1.0f / 20000) {
      launch->app.enteredBackground();
      backgroundTicks = 30;
    }
    const float roll = unit(rng);
    // Six touches in ten go to a listed target; the middle is listed three times, so it is three
    // times as likely as a single button. The braces fix the order of the two coordinate draws.
    const ro::Vec2 at = unit(rng) < 0.6f ? kTargets[rng() % kTargets.size()]
                                         : ro::Vec2{unit(rng) * 800, unit(rng) * 480};
    // A finger stays down about 8 ticks on average (1 / 0.12) and up about 17 (1 / 0.06). It lifts
    // at this tick's new point, not where it went down.
    if (held && roll < 0.12f) {
      stage.queueTouchEnded({0, at});
      held = false;
    } else if (!held && roll < 0.06f) {
      stage.queueTouchBegan({0, at});
      held = true;
    } else if (roll > 0.9997f) {
      // High rolls cannot meet the touch branches' low ones; back comes about once in 3300 ticks.
      stage.queueKeyReleased(ro::Key::Escape);
    }
    stage.tick();

    const std::int64_t live = engine.liveNodeCount();
    report.maxLiveNodes = std::max(report.maxLiveNodes, live);
    report.liveNodesAtEnd = live;
    if (report.ticks == o.ticks / 10) report.rssStartKb = residentKb();
  }
  // Read while the game is still alive, as the starting figure was, so the two compare like with
  // like.
  report.rssEndKb = residentKb();
  launch.reset();  // finishes every save
  report.scenes = watcher.scenes;
  report.clears = watcher.clears;
  if (auto problem = checkStore(o, watcher)) report.failure = *problem;
  return report;
}

}  // namespace soak
