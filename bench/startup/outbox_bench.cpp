// A 300 MB file in the outbox, as a hostile or broken machine may leave one: the game's start to
// its first frame and its peak memory, through the real `robo-orchard` window path online (a
// `leaderboard-url` nobody answers at, so the sender reads the outbox at once), beside the same
// start with an empty outbox in the same run. The entry used to be read whole (200 MB cost
// 862 MB); it is now refused by its size and kept aside unread. Goals: start ≤ 10 s as usual,
// peak memory ≤ 250 MB.
//
//   outbox_bench [runs]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "child_process.h"
#include "figure.h"
#include "scratch_dir.h"

namespace ro::bench {
namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t kEntryBytes = std::uintmax_t{300} << 20;

// Real bytes, not a hole: a reader that read it would have to hold them all.
void writeEntry(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  const std::string block(1 << 20, 'x');
  for (std::uintmax_t written = 0; written < kEntryBytes; written += block.size()) out << block;
}

struct Start {
  double firstFrameMs = 0;
  double peakMb = 0;
};

Start start(const fs::path& data, const fs::path& settings) {
  const ChildResult r = runChild(
      {.argv = {RO_GAME_BINARY, "--data-dir", data.string(), "--settings", settings.string()},
       // A second of play: the sender has read the outbox by then.
       .env = {"RO_MAX_FRAMES=60"},
       .timeFirstPresent = true});
  if (r.exitStatus != 0 || !r.firstPresentSeconds) {
    throw std::runtime_error("the game showed no frame (exit status " +
                             std::to_string(r.exitStatus) + ")");
  }
  return {*r.firstPresentSeconds * 1000, static_cast<double>(r.maxRssKb) / 1024};
}

}  // namespace
}  // namespace ro::bench

int main(int argc, char** argv) {
  using namespace ro::bench;
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  ScratchDir scratch("ro-outbox-bench");
  const fs::path settings = scratch.path() / "online.settings";
  std::ofstream(settings) << "leaderboard-url = http://127.0.0.1:9\n";
  const fs::path hostile = scratch.path() / "hostile", empty = scratch.path() / "empty";
  std::vector<double> frames, reference, peaks, referencePeaks;
  start(empty, settings);  // fills the page cache
  for (int i = 0; i < runs; ++i) {
    fs::remove_all(hostile);
    writeEntry(hostile / "outbox" / "0123456789abcdef.replay");
    const Start h = start(hostile, settings);
    const Start e = start(empty, settings);
    frames.push_back(h.firstFrameMs);
    peaks.push_back(h.peakMb);
    reference.push_back(e.firstFrameMs);
    referencePeaks.push_back(e.peakMb);
    if (!fs::exists(hostile / "outbox" / "0123456789abcdef.replay.bad-1")) {
      std::fprintf(stderr, "outbox_bench: the entry was not kept aside\n");
      return 1;
    }
  }
  const Spread f = spreadOf(frames), r = spreadOf(reference), p = spreadOf(peaks),
               q = spreadOf(referencePeaks);
  std::printf("%d runs; first frame median %.0f ms (max %.0f), empty outbox %.0f ms\n", runs,
              f.median, f.max, r.median);
  std::printf("peak memory max %.0f MB, empty outbox %.0f MB\n", p.max, q.max);
  printFigure("start with a 300 MB outbox entry, to the first frame", formatted("%.0f ms", f.max),
              formatted("empty outbox %.0f ms", r.max), "≤ 10 s", f.max <= 10000);
  printFigure("peak memory with a 300 MB outbox entry", formatted("%.0f MB", p.max),
              formatted("empty outbox %.0f MB", q.max), "≤ 250 MB", p.max <= 250);
  return 0;
}
