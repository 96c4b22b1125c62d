// How much the game thread pays for the store: the menu's unchanged write+flush every frame, and
// the longest a flush holds the caller while a real change goes to disk.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>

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

}  // namespace

BENCHMARK_MAIN();
