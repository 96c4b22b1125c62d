// How much faster than real time a whole headless level runs: level 10 from the prompt tap to
// its clear and clear panel, by the course checker's schedule through the script runner, with
// the full trace formatted (into a counting sink). Real time is the reference: 60 ticks a
// second. Beside it the same run as a process, `robo-orchard --headless --script …`, whose own
// loading is timed by `robo-orchard --help`. Goal: at least 1000 × real time.
//
//   level_run_bench [repeats]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "checker_schedule.h"
#include "child_process.h"
#include "figure.h"
#include "headless_game.h"
#include "level_inspector.h"
#include "scratch_dir.h"

namespace ro::bench {
namespace {

struct Run {
  std::int64_t ticks = 0;
  double seconds = 0;
};

Run inProcess(const std::string& script) {
  HeadlessGame game(10);
  const auto start = std::chrono::steady_clock::now();
  game.run(script);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (!game::LevelLayerInspector::cleared(game.layer())) {
    throw std::runtime_error("the schedule did not clear level 10");
  }
  return {game.stage().tickIndex(), took.count()};
}

double processSeconds(const ChildOptions& options) {
  const ChildResult r = runChild(options);
  if (r.exitStatus != 0) throw std::runtime_error(options.argv[0] + " failed");
  return r.seconds;
}

}  // namespace
}  // namespace ro::bench

int main(int argc, char** argv) {
  using namespace ro::bench;
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  const std::string script = checkerSchedule(10);
  ScratchDir work("ro-level-run-bench");
  const auto scriptFile = work.path() / "level10.script";
  std::ofstream(scriptFile) << script;

  std::vector<double> ours, process, help;
  std::int64_t ticks = 0;
  for (int r = 0; r < repeats; ++r) {
    const Run run = inProcess(script);
    ticks = run.ticks;
    ours.push_back(run.seconds);
    ScratchDir data("ro-level-run-data");
    process.push_back(processSeconds(
        {.argv = {RO_GAME_BINARY, "--headless", "--script", scriptFile.string(), "--level", "10",
                  "--clock", "1000", "--data-dir", data.path().string()}}));
    help.push_back(processSeconds({.argv = {RO_GAME_BINARY, "--help"}}));
  }
  const double played = static_cast<double>(ticks) / 60.0;
  const double run = spreadOf(ours).median, proc = spreadOf(process).median;
  const double start = spreadOf(help).median;
  std::printf("level 10, prompt to clear and panel: %lld ticks = %.1f s of play\n",
              static_cast<long long>(ticks), played);
  std::printf("  in the process      %8.2f ms  %7.0f x real time\n", run * 1e3, played / run);
  std::printf("  as a process        %8.2f ms  %7.0f x real time\n", proc * 1e3, played / proc);
  std::printf("  robo-orchard --help %8.2f ms  (loading the binary alone)\n", start * 1e3);
  printFigure("a whole headless level run, prompt to clear and panel (level 10)",
              formatted("%.0f × real time", played / run) +
                  formatted(" (as a process %.0f ×)", played / proc),
              formatted("real time %.1f s", played) + formatted("; `--help` %.0f ms", start * 1e3),
              "≥ 1000 ×", played / run >= 1000);
  return 0;
}
