// How much the game thread pays for the store: the menu's unchanged write+flush every frame, and
// the longest a flush holds the caller while a real change goes to disk. And how long the start
// takes on hostile files: junk far past the files' size limit (kept aside unread) and files just
// at it (read and parsed whole), for the progress file and the leaderboard.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

#include "ro/bridge/leaderboard.h"
#include "ro/file_store.h"
#include "ro/instrumented_file_ops.h"

namespace {

class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "ro-store-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A store holding the game's usual keys, as after a few sessions.
void fill(ro::FileStore& store) {
  store.setInt("GAMELEVEL", 3);
  store.setInt("L1TopTotal", 140);
  store.setInt("SOUND", 1);
  store.setInt("TRY", 12);
  for (int level = 1; level <= 10; ++level) {
    store.setInt("LV" + std::to_string(level) + "CLEAR", level < 4 ? 1 : 0);
    store.setInt(level == 1 ? "NHIGH_SCORE" : "NHIGH_SCORE" + std::to_string(level), level * 7);
  }
  store.flush();
  store.waitIdle();
}

void BM_UnchangedSetAndFlush(benchmark::State& state) {
  ScratchDir dir;
  ro::InstrumentedFileOps ops;
  ro::FileStore store(dir.path(), {.ops = &ops});
  fill(store);
  ops.resetCounts();
  for (auto _ : state) {
    store.setInt("SOUND", 1);
    store.flush();
  }
  state.counters["syscalls"] = ops.totalCount();
}
BENCHMARK(BM_UnchangedSetAndFlush);

// Every iteration changes a value, like a score being written; in the background mode the
// writer is kept busy the whole time, so flush meets it mid-save.
void BM_ChangedFlush(benchmark::State& state) {
  const bool synchronous = state.range(0) != 0;
  ScratchDir dir;
  ro::FileStore store(dir.path(), {.synchronous = synchronous});
  fill(store);
  int value = 0;
  double longest = 0;
  for (auto _ : state) {
    store.setInt("TRY", ++value);
    const auto start = std::chrono::steady_clock::now();
    store.flush();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    longest = std::max(longest, took.count());
    state.SetIterationTime(took.count());
  }
  store.waitIdle();
  state.counters["max_flush_us"] = longest * 1e6;
  state.SetLabel(synchronous ? "synchronous" : "background");
}
BENCHMARK(BM_ChangedFlush)->Arg(0)->Arg(1)->UseManualTime()->Iterations(500);

// The size limit of both files (kProgressFileMaxBytes, kLeaderboardFileMaxBytes), written out so
// that this file also builds on code from before the limit, for a comparison.
constexpr std::size_t kFileLimit = 1 << 20;

void writeLines(const std::filesystem::path& file, std::size_t count,
                const std::function<std::string(std::size_t)>& line) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  std::string chunk;
  for (std::size_t i = 0; i < count; ++i) {
    chunk += line(i);
    if (chunk.size() > (1 << 16)) {
      out << chunk;
      chunk.clear();
    }
  }
  out << chunk;
}

std::string junkLine(std::size_t) { return "junk line\n"; }
std::string junkKey(std::size_t i) { return "K" + std::to_string(10000000 + i) + "=0\n"; }
std::string board(std::size_t i) {
  return "board-" + std::to_string(1000000 + i) + "\t1\t2024-01-01 00:00\n";
}

// Lines whose total is as near the limit as whole lines allow.
std::size_t linesWithin(std::size_t limit, const std::function<std::string(std::size_t)>& line) {
  std::size_t bytes = 0;
  std::size_t count = 0;
  while (bytes + line(count).size() <= limit) bytes += line(count++).size();
  return count;
}

// A file that opening moves aside is written anew before every (timed) opening.
template <typename Open>
void openEachTime(benchmark::State& state, const char* name, std::size_t lines,
                  const std::function<std::string(std::size_t)>& line, Open open) {
  ScratchDir dir;
  for (auto _ : state) {
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      std::filesystem::remove_all(entry.path());
    }
    writeLines(dir.path() / name, lines, line);
    // On the disk before the clock starts, as an old file is: the saves' syncs would otherwise
    // wait for it to be written out.
    ::sync();
    const auto start = std::chrono::steady_clock::now();
    open(dir.path());
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["file_MB"] = static_cast<double>(lines * line(0).size()) / (1 << 20);
}

void openStore(const std::filesystem::path& dir) {
  ro::FileStore store(dir, {.synchronous = true, .sink = [](std::string_view) {}});
  benchmark::DoNotOptimize(store.values().size());
}

void openLeaderboard(const std::filesystem::path& dir) {
  ro::bridge::Leaderboard board(dir, {.sink = [](std::string_view) {}});
  benchmark::DoNotOptimize(board.entries().size());
}

// 200 MB of junk lines (they used to grow to 5.4 GB in memory and end in bad_alloc).
void BM_OpenProgress_JunkLines200MB(benchmark::State& state) {
  openEachTime(state, "progress.txt", 20 * 1000 * 1000, junkLine, openStore);
}
BENCHMARK(BM_OpenProgress_JunkLines200MB)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

// 16 million valid keys (they used to take 11 s to load, and every save then formatted 200 MB).
void BM_OpenProgress_JunkKeys16M(benchmark::State& state) {
  openEachTime(state, "progress.txt", 16 * 1000 * 1000, junkKey, openStore);
}
BENCHMARK(BM_OpenProgress_JunkKeys16M)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

// As many keys as the limit lets in: the largest file that is read whole.
void BM_OpenProgress_KeysAtTheLimit(benchmark::State& state) {
  openEachTime(state, "progress.txt", linesWithin(kFileLimit, junkKey), junkKey, openStore);
}
BENCHMARK(BM_OpenProgress_KeysAtTheLimit)->UseManualTime()->Unit(benchmark::kMillisecond);

// A save on the game thread with that many keys: what one change costs at the worst.
void BM_FlushWithKeysAtTheLimit(benchmark::State& state) {
  ScratchDir dir;
  writeLines(dir.path() / "progress.txt", linesWithin(kFileLimit, junkKey), junkKey);
  ro::FileStore store(dir.path(), {.sink = [](std::string_view) {}});
  int value = 0;
  for (auto _ : state) {
    store.setInt("TRY", ++value);
    const auto start = std::chrono::steady_clock::now();
    store.flush();
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    store.waitIdle();
  }
}
BENCHMARK(BM_FlushWithKeysAtTheLimit)->UseManualTime()->Unit(benchmark::kMillisecond);

// 100,000 and 1,000,000 boards (84 s and over six minutes before the window opened, when every
// line was inserted one by one).
void BM_OpenLeaderboard_Boards(benchmark::State& state) {
  openEachTime(state, "leaderboard.txt", static_cast<std::size_t>(state.range(0)), board,
               openLeaderboard);
}
BENCHMARK(BM_OpenLeaderboard_Boards)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

// As many boards as the limit lets in, read and sorted whole.
void BM_OpenLeaderboard_BoardsAtTheLimit(benchmark::State& state) {
  openEachTime(state, "leaderboard.txt", linesWithin(kFileLimit, board), board, openLeaderboard);
  state.counters["boards"] = static_cast<double>(linesWithin(kFileLimit, board));
}
BENCHMARK(BM_OpenLeaderboard_BoardsAtTheLimit)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
