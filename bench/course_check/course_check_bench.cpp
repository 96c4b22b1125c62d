// What the course checker costs: laying out a level's course in its looks, planning it with a
// few beam widths, and proving the schedule in the real scene.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "course_check/planner.h"
#include "course_check/play_field.h"
#include "course_check/quiet_platform.h"
#include "course_check/scene_replay.h"
#include "levels/level_table.h"

namespace {

using namespace course_check;

// Times three stages of checking a course, each in its own benchmark: building one PlayField,
// planning over the fields of all a level's looks, and replaying the planned schedule as a script.
// Level does the set-up that the last two share, ahead of their state loops, so that only the
// stage under test is on the clock.
const char* const kAssets = RO_BENCH_ASSET_DIR;

// The looks are raw pointers into fields; holding each PlayField by unique_ptr keeps its address
// fixed while the vector grows. The platform is declared first because the fields are built with
// its engine, and so it is destroyed after them.
struct Level {
  explicit Level(int n) : platform(kAssets, 1000), record(*game::levelRecord(n)) {
    for (const PipeLook& look : pipeLooksOf(record)) {
      fields.push_back(std::make_unique<PlayField>(platform.engine(), record.course, look));
      looks.push_back(fields.back().get());
    }
  }
  QuietPlatform platform;
  const game::LevelRecord& record;
  std::vector<std::unique_ptr<PlayField>> fields;
  std::vector<const PlayField*> looks;
};

void layOut(benchmark::State& state) {
  QuietPlatform platform(kAssets, 1000);
  const game::LevelRecord& record = *game::levelRecord(static_cast<int>(state.range(0)));
  const PipeLook look = pipeLooksOf(record).front();
  for (auto _ : state) {
    PlayField field(platform.engine(), record.course, look);
    benchmark::DoNotOptimize(field.frameCount());
  }
}
BENCHMARK(layOut)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

void plan(benchmark::State& state) {
  Level level(static_cast<int>(state.range(0)));
  PlanOptions options;
  options.beamWidth = static_cast<int>(state.range(1));
  int touches = 0;
  for (auto _ : state) {
    const Plan p = planCourse(level.looks, "level", options);
    touches = p.schedule.presses();
    benchmark::DoNotOptimize(p.goldTick);
  }
  state.counters["touches"] = touches;
}
// ArgsProduct runs each pairing, 4 levels × 3 beam widths = 12 runs; range(0) is the level and
// range(1) the beam.
BENCHMARK(plan)
    ->ArgsProduct({{1, 3, 8, 10}, {300, 1000, 3000}})
    ->ArgNames({"level", "beam"})
    ->Unit(benchmark::kMillisecond);

void prove(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Level level(n);
  // Planned once with the default options, before the loop, so the search is not timed here.
  const Plan p = planCourse(level.looks, "level");
  const std::string script = toScript(p.schedule, {});
  for (auto _ : state) {
    const SceneOutcome outcome = replayInScene(script, n, kAssets, 1000);
    benchmark::DoNotOptimize(outcome.score);
  }
}
BENCHMARK(prove)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
