// Peak resident memory (ru_maxrss) of a headless play-through of the whole game, the loading
// screen to every level cleared (see playthrough.h), beside the same binary printing its help;
// and of a short run of the window, beside a bare SDL program that opens the same window and
// renderer. Goals: at most 80 MB over the play-through; the window at most 15 MB over the bare
// program.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "child_process.h"
#include "figure.h"
#include "playthrough.h"
#include "scratch_dir.h"

namespace ro::bench {
namespace {

double megabytes(long kb) { return static_cast<double>(kb) / 1024.0; }

ChildResult mustRun(const ChildOptions& options) {
  const ChildResult r = runChild(options);
  if (r.exitStatus != 0) {
    throw std::runtime_error(options.argv[0] + " failed (exit status " +
                             std::to_string(r.exitStatus) + ")");
  }
  return r;
}

// Every level's clear key written with 1, in the trace of the play-through.
int levelsCleared(const std::filesystem::path& trace) {
  std::ifstream in(trace);
  std::string tick, word, key, value;
  int cleared = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    if (words >> tick >> word >> key >> value && word == "set" && value == "1" &&
        key.starts_with("LV") && key.ends_with("CLEAR")) {
      ++cleared;
    }
  }
  return cleared;
}

}  // namespace
}  // namespace ro::bench

int main() {
  using namespace ro::bench;
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  ScratchDir work("ro-memory-bench");
  const auto script = work.path() / "playthrough.script";
  std::ofstream(script) << playThroughScript();
  const auto data = work.path() / "data";
  std::filesystem::create_directories(data);
  const auto trace = work.path() / "playthrough.trace";

  const ChildResult play =
      mustRun({.argv = {RO_GAME_BINARY, "--headless", "--script", script.string(), "--clock",
                        "1000", "--data-dir", data.string()},
               .stdoutFile = trace});
  const int cleared = levelsCleared(trace);
  const ChildResult help = mustRun({.argv = {RO_GAME_BINARY, "--help"}});
  std::printf("headless play-through: %d of %d levels cleared in %.2f s, peak %.1f MB\n", cleared,
              kLevels, play.seconds, megabytes(play.maxRssKb));
  std::printf("robo-orchard --help:   peak %.1f MB\n", megabytes(help.maxRssKb));

  const auto windowData = work.path() / "window-data";
  std::filesystem::create_directories(windowData);
  const ChildResult window = mustRun(
      {.argv = {RO_GAME_BINARY, "--data-dir", windowData.string()}, .env = {"RO_MAX_FRAMES=600"}});
  const ChildResult bare = mustRun({.argv = {RO_FIRST_PRESENT_BINARY}});
  const std::string driver = std::getenv("SDL_VIDEODRIVER");
  std::printf("window, 600 frames (%s): peak %.1f MB\n", driver.c_str(),
              megabytes(window.maxRssKb));
  std::printf("bare SDL window + present: peak %.1f MB\n", megabytes(bare.maxRssKb));

  printFigure("peak memory, headless play-through of all 10 levels",
              formatted("%.1f MB", megabytes(play.maxRssKb)) +
                  (cleared == kLevels ? "" : " (not every level cleared)"),
              formatted("`--help` %.1f MB", megabytes(help.maxRssKb)), "≤ 80 MB",
              cleared == kLevels && megabytes(play.maxRssKb) <= 80);
  printFigure("peak memory, window, 600 frames (" + driver + ")",
              formatted("%.1f MB", megabytes(window.maxRssKb)),
              formatted("bare SDL window + present %.1f MB", megabytes(bare.maxRssKb)),
              "≤ bare + 15 MB", megabytes(window.maxRssKb) <= megabytes(bare.maxRssKb) + 15);
  return 0;
}
