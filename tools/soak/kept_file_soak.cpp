// kept-file-soak: every file the game keeps (ro::keptFiles()) killed with SIGKILL at random
// moments of its writes, 300 times each by default, each kill followed by the next start's
// check: every file whole, nothing acknowledged lost, the player's id the same. Prints one row a
// file; a failing seed fails the same way again.
//
//   kept-file-soak [--kills N] [--seed S] [--pause MICROSECONDS]
#include <CLI/CLI.hpp>
#include <cstdio>

#include "kept_file_drills.h"

int main(int argc, char** argv) {
  CLI::App cli{
      "Kills every kept file's owner at random moments and checks what the next start finds."};
  int kills = 300;
  std::uint64_t seed = 1;
  long pause = 15000;
  cli.add_option("--kills", kills, "kills a file")->check(CLI::PositiveNumber);
  cli.add_option("--seed", seed, "random seed; the same seed kills at the same moments");
  cli.add_option("--pause", pause, "longest pause before a kill, in microseconds")
      ->check(CLI::PositiveNumber);
  CLI11_PARSE(cli, argc, argv);

  std::printf("| kept file | kills | changes acknowledged | result |\n|---|---|---|---|\n");
  int failures = 0;
  for (const ro::KeptFile& file : ro::keptFiles()) {
    const drills::Drill* drill = drills::drillFor(file);
    if (drill == nullptr) {
      std::printf("| %.*s | 0 | 0 | NO DRILL |\n", static_cast<int>(file.name.size()),
                  file.name.data());
      ++failures;
      continue;
    }
    const drills::KillReport r = drills::killAtRandom(
        *drill, {.kills = kills, .longestPause = std::chrono::microseconds(pause), .seed = seed});
    std::printf("| %.*s | %d | %d | %s |\n", static_cast<int>(file.name.size()), file.name.data(),
                r.kills, r.acknowledged, r.failure ? "FAILED" : "ok");
    if (r.failure) {
      ++failures;
      std::fprintf(stderr, "kept-file-soak: %.*s, seed %llu: %s\n",
                   static_cast<int>(file.name.size()), file.name.data(),
                   static_cast<unsigned long long>(seed), r.failure->c_str());
    }
    std::fflush(stdout);
  }
  return failures == 0 ? 0 : 1;
}
