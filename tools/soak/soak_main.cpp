// soak: plays every level headless for a simulated hour each with seeded random input, then
// reports live nodes and memory and checks the store file. A failing seed replays the failure:
// run it again with the same --seed and --level.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <string>

#include "levels/level_table.h"
#include "soak_run.h"

namespace {
// Bounds that a leak crosses within the hour: the busiest screen (a clear's shine shower over a
// full course) keeps under a thousand nodes alive.
constexpr std::int64_t kMaxLiveNodes = 5000;
constexpr std::int64_t kMaxGrowthKb = 64 * 1024;
}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Plays the game headless with random input and checks it holds up."};
  int level = 0;
  std::int64_t ticks = 216000;
  std::uint64_t seed = 1;
  std::string assets = RO_SOAK_ASSETS;
  cli.add_option("--level", level,
                 "level to start in, 1 to " + std::to_string(game::kLevelCount) +
                     " (0: each level in turn)")
      ->check(CLI::Range(0, game::kLevelCount));
  cli.add_option("--ticks", ticks, "ticks per level (216000 = one hour)")
      ->check(CLI::PositiveNumber);
  cli.add_option("--seed", seed, "random seed; the same seed replays the same run");
  cli.add_option("--assets", assets, "asset folder")->check(CLI::ExistingDirectory);
  CLI11_PARSE(cli, argc, argv);

  const int first = level == 0 ? 1 : level, last = level == 0 ? game::kLevelCount : level;
  int failures = 0;
  std::printf(
      "| level | ticks | launches | scenes | clears | max live nodes | nodes at end | RSS "
      "start → end (KB) | result |\n|---|---|---|---|---|---|---|---|---|\n");
  for (int n = first; n <= last; ++n) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("ro-soak-" + std::to_string(::getpid()) + "-" + std::to_string(n));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    soak::SoakReport r = soak::runSoak({n, ticks, seed, assets, dir});
    std::filesystem::remove_all(dir);
    if (!r.failure && r.maxLiveNodes > kMaxLiveNodes) {
      r.failure = "live nodes reached " + std::to_string(r.maxLiveNodes);
    }
    if (!r.failure && r.rssEndKb - r.rssStartKb > kMaxGrowthKb) {
      r.failure = "memory grew by " + std::to_string(r.rssEndKb - r.rssStartKb) + " KB";
    }
    std::printf("| %d | %lld | %lld | %lld | %lld | %lld | %lld | %lld → %lld | %s |\n", n,
                static_cast<long long>(r.ticks), static_cast<long long>(r.launches),
                static_cast<long long>(r.scenes), static_cast<long long>(r.clears),
                static_cast<long long>(r.maxLiveNodes), static_cast<long long>(r.liveNodesAtEnd),
                static_cast<long long>(r.rssStartKb), static_cast<long long>(r.rssEndKb),
                r.failure ? "FAILED" : "ok");
    if (r.failure) {
      ++failures;
      std::fprintf(stderr,
                   "soak: level %d, seed %llu: %s (replay: soak --level %d --seed %llu "
                   "--ticks %lld)\n",
                   n, static_cast<unsigned long long>(seed), r.failure->c_str(), n,
                   static_cast<unsigned long long>(seed), static_cast<long long>(ticks));
    }
    std::fflush(stdout);
  }
  return failures == 0 ? 0 : 1;
}
