// Peak resident memory (ru_maxrss) of a headless play-through of the whole game, the loading
// screen to every level cleared (see playthrough.h), beside the same binary printing its help;
// and of a short run of the window, beside a bare SDL program that opens the same window and
// renderer, and the same program drawing one picture (first_present --picture: what the driver
// itself keeps for a frame with an image in it), alternately, median of `runs` each (the peaks
// move by a few hundred kB from run to run). Goals: at most 80 MB over the play-through; the window
// at most 15 MB over the bare program.
//
//   memory_bench [runs]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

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

int main(int argc, char** argv) {
  using namespace ro::bench;
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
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
  std::vector<double> windowPeaks, barePeaks, picturePeaks;
  for (int i = 0; i < runs; ++i) {
    windowPeaks.push_back(
        megabytes(mustRun({.argv = {RO_GAME_BINARY, "--data-dir", windowData.string()},
                           .env = {"RO_MAX_FRAMES=600"}})
                      .maxRssKb));
    barePeaks.push_back(megabytes(mustRun({.argv = {RO_FIRST_PRESENT_BINARY}}).maxRssKb));
    picturePeaks.push_back(
        megabytes(mustRun({.argv = {RO_FIRST_PRESENT_BINARY, "--picture"}}).maxRssKb));
  }
  const Spread window = spreadOf(windowPeaks), bare = spreadOf(barePeaks),
               picture = spreadOf(picturePeaks);
  const std::string driver = std::getenv("SDL_VIDEODRIVER");
  std::printf("window, 600 frames (%s): peak median %.1f MB  max %.1f MB  (%d runs)\n",
              driver.c_str(), window.median, window.max, runs);
  std::printf("bare SDL window + present: peak median %.1f MB  max %.1f MB\n", bare.median,
              bare.max);
  std::printf("the same drawing one picture: peak median %.1f MB  max %.1f MB\n", picture.median,
              picture.max);

  printFigure("peak memory, headless play-through of all 10 levels",
              formatted("%.1f MB", megabytes(play.maxRssKb)) +
                  (cleared == kLevels ? "" : " (not every level cleared)"),
              formatted("`--help` %.1f MB", megabytes(help.maxRssKb)), "≤ 80 MB",
              cleared == kLevels && megabytes(play.maxRssKb) <= 80);
  printFigure("peak memory, window, 600 frames (" + driver + ")",
              formatted("%.1f MB", window.median) +
                  formatted(" = bare + %.1f MB", window.median - bare.median),
              formatted("bare SDL window + present %.1f MB", bare.median) +
                  formatted("; the same drawing one picture %.1f MB", picture.median),
              "≤ bare + 15 MB", window.median <= bare.median + 15);
  return 0;
}
