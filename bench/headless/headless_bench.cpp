// How much faster than real time a headless run plays: start-up, the loading screen, the menus
// and a level, with the full trace formatted (into a counting sink, not a terminal).
//
//   headless_bench [repeats]     prints ticks per second and the speed-up over 60 ticks/s
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "app/robo_orchard_app.h"
#include "ro/headless/headless_platform.h"
#include "ro/headless/script_runner.h"

namespace {

// Counts what it is given and keeps none of it.
class CountingBuf final : public std::streambuf {
 public:
  std::size_t bytes = 0;

 protected:
  int_type overflow(int_type c) override {
    ++bytes;
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char*, std::streamsize n) override {
    bytes += static_cast<std::size_t>(n);
    return n;
  }
};

struct Scenario {
  const char* name;
  int level;  // 0: from the loading screen
  std::string script;
};

// A tap every half second while the course runs: shots, marks, collections and losses.
std::string tapping(int seconds) {
  std::string s;
  for (int i = 0; i < seconds * 2; ++i) s += "tap 400 240\nwait 0.5\n";
  return s;
}

const std::vector<Scenario>& scenarios() {
  static const std::vector<Scenario> list = {
      {"loading, menu, level select, level 1", 0,
       "wait 7.5\ntap 350 115\nwait 1.5\ntap 140 279\nwait 3.5\ntap 400 240\n" + tapping(20) +
           "wait 5\n"},
      {"level 10, tapping", 10, "wait 1\ntap 400 240\n" + tapping(60) + "wait 5\n"},
  };
  return list;
}

struct Measured {
  std::int64_t ticks = 0;
  double seconds = 0;
  std::size_t bytes = 0;
};

Measured runOnce(const Scenario& sc, const std::filesystem::path& dataDir) {
  std::filesystem::remove_all(dataDir);
  std::filesystem::create_directories(dataDir);
  CountingBuf sink;
  std::ostream out(&sink);
  const auto script = ro::headless::parseScript(sc.script);
  const auto start = std::chrono::steady_clock::now();
  std::int64_t ticks = 0;
  {
    ro::headless::HeadlessPlatform platform(
        {.assets = RO_ASSET_DIR, .dataDir = dataDir, .clock = 1000}, out);
    game::RoboOrchardApp app(platform.engine(), sc.level);
    app.initContextAttributes();
    app.launchFinished();
    std::ostringstream err;
    ro::headless::runScript(script, sc.name, platform, app, err);
    ticks = platform.engine().stage().tickIndex();
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return {ticks, took.count(), sink.bytes};
}

}  // namespace

int main(int argc, char** argv) {
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  const auto dataDir =
      std::filesystem::temp_directory_path() / ("ro-headless-bench-" + std::to_string(::getpid()));
  for (const Scenario& sc : scenarios()) {
    std::vector<Measured> runs;
    for (int i = 0; i < repeats; ++i) runs.push_back(runOnce(sc, dataDir));
    std::sort(runs.begin(), runs.end(),
              [](const Measured& a, const Measured& b) { return a.seconds < b.seconds; });
    const Measured& median = runs[runs.size() / 2];
    const double ticksPerSecond = static_cast<double>(median.ticks) / median.seconds;
    std::printf(
        "%-40s %6lld ticks (%5.1f s of play), %7.2f ms, %9.0f ticks/s, %6.0fx real time"
        ", %zu trace bytes\n",
        sc.name, static_cast<long long>(median.ticks), median.ticks / 60.0, median.seconds * 1e3,
        ticksPerSecond, ticksPerSecond / 60.0, median.bytes);
  }
  std::filesystem::remove_all(dataDir);
  return 0;
}
