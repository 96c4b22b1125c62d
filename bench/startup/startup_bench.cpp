// The start of the process to the first frame presented, through the real `robo-orchard` window
// path (RO_MAX_FRAMES=1, RO_FIRST_PRESENT_FD), beside a bare SDL program that opens the same
// window and renderer and presents once, timed the same way in the same run, alternately; and
// beside the same program drawing one picture before its present (first_present --picture),
// which shows the driver's own cost of a first frame with an image in it. Goal: at most 1.10 ×
// the bare program.
//
// The video driver is the environment's (SDL_VIDEODRIVER=x11 under Xvfb), offscreen by default.
//
//   startup_bench [runs]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "child_process.h"
#include "figure.h"
#include "scratch_dir.h"

namespace ro::bench {
namespace {

double firstPresent(const ChildOptions& options) {
  const ChildResult r = runChild(options);
  if (r.exitStatus != 0 || !r.firstPresentSeconds) {
    throw std::runtime_error(options.argv[0] + " showed no frame (exit status " +
                             std::to_string(r.exitStatus) + ")");
  }
  return *r.firstPresentSeconds * 1000;
}

}  // namespace
}  // namespace ro::bench

int main(int argc, char** argv) {
  using namespace ro::bench;
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  const std::string driver = std::getenv("SDL_VIDEODRIVER");
  ScratchDir data("ro-startup-bench");
  const ChildOptions game{.argv = {RO_GAME_BINARY, "--data-dir", data.path().string()},
                          .env = {"RO_MAX_FRAMES=1"},
                          .timeFirstPresent = true};
  const ChildOptions bare{.argv = {RO_FIRST_PRESENT_BINARY}, .timeFirstPresent = true};
  const ChildOptions picture{.argv = {RO_FIRST_PRESENT_BINARY, "--picture"},
                             .timeFirstPresent = true};
  std::vector<double> ours, reference, withPicture;
  firstPresent(game);  // the first run of each fills the page cache and the shader cache
  firstPresent(bare);
  firstPresent(picture);
  for (int i = 0; i < runs; ++i) {
    ours.push_back(firstPresent(game));
    reference.push_back(firstPresent(bare));
    withPicture.push_back(firstPresent(picture));
  }
  const Spread o = spreadOf(ours), r = spreadOf(reference), p = spreadOf(withPicture);
  std::printf("video driver %s, %d runs each\n", driver.c_str(), runs);
  std::printf("robo-orchard             first frame median %6.1f ms  max %6.1f ms\n", o.median,
              o.max);
  std::printf("first_present            first frame median %6.1f ms  max %6.1f ms\n", r.median,
              r.max);
  std::printf("first_present --picture  first frame median %6.1f ms  max %6.1f ms\n", p.median,
              p.max);
  printFigure("start of the process to the first frame drawn (" + driver + ")",
              formatted("%.0f ms", o.median) + formatted(" = %.2f × bare", o.median / r.median),
              formatted("bare SDL window + present %.0f ms", r.median) +
                  formatted("; the same drawing one picture %.0f ms", p.median) +
                  formatted(" = %.2f × bare", p.median / r.median),
              "≤ 1.10 × bare", o.median <= 1.10 * r.median);
  return 0;
}
