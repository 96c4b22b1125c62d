// Frames per second drawing 1000 rotated, scaled, tinted 32 × 32 sprites of one texture: our
// path (scene of sprites → draw list → batched renderer) beside a hand-written SDL loop that
// submits the same quads with one SDL_RenderGeometry call and no engine. Goal: ours ≥ 0.9 × raw.
//
// Targets: SDL's software renderer on an 800 × 480 surface, and the window's accelerated
// renderer (no vsync) when the video driver has one. Run under Xvfb with SDL_VIDEODRIVER=x11 to
// use the X server's; by default the offscreen driver is used.
#include <SDL2/SDL_image.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "draw_target.h"
#include "ro/engine.h"
#include "ro/null/null_services.h"
#include "ro/scene.h"
#include "ro/sdl/draw_renderer.h"
#include "ro/sdl/handles.h"
#include "ro/sdl/sdl_context.h"
#include "ro/sprite.h"

namespace ro::bench {
namespace {

using sdl::SurfacePtr;
using sdl::TexturePtr;

// Draws one fixed set of sprites by two paths, a bare SDL loop and the engine's scene, draw list
// and renderer, and compares their frame rates. Both take their sprites from makeSprites and their
// image from BenchAssets, so the work asked of them is alike. main opens the targets, registers a
// raw and an engine benchmark on each, and passes the results to RatioReporter, which pairs them
// by name after the run. One more benchmark times building the draw list alone.
constexpr int kSprites = 1000;
constexpr float kPi = 3.14159265358979f;
constexpr const char* kImage = "sprite.png";

// A soft-edged disc with a stripe, so rotation and tint have something to show.
class BenchAssets {
 public:
  // The first call writes the image; the directory is deleted when the static is destroyed at
  // exit. The process id in its name keeps two runs at the same time apart.
  static const std::filesystem::path& root() {
    static BenchAssets assets;
    return assets.dir_;
  }

 private:
  BenchAssets()
      : dir_(std::filesystem::temp_directory_path() /
             ("ro-draw-bench-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir_);
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_ABGR8888));
    for (int y = 0; y < 32; ++y) {
      // pitch counts bytes, so the row offset is added to a byte pointer before the cast to
      // pixels.
      auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
      for (int x = 0; x < 32; ++x) {
        const float d = std::hypot(x - 15.5f, y - 15.5f);
        // The edge fades over about two pixels: alpha is 255 up to a distance of about 14, 128 at
        // 15, and 0 from 16 outwards.
        const auto a = static_cast<Uint8>(std::clamp((16 - d) * 128, 0.0f, 255.0f));
        const Uint8 v = std::abs(x - y) < 4 ? 120 : 255;
        row[x] = SDL_MapRGBA(s->format, v, v, v, a);
      }
    }
    IMG_SavePNG(s.get(), (dir_ / kImage).c_str());
  }
  ~BenchAssets() {
    // The error_code overload reports failure without throwing, since an exception leaving a
    // destructor would end the program.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::filesystem::path dir_;
};

struct SpriteState {
  Vec2 position;
  float degrees, scale;
  Color3 tint;
};

std::vector<SpriteState> makeSprites() {
  // The fixed seed gives the same sprites on each call, which is what lets the raw and engine
  // paths be compared.
  std::mt19937 random(42);
  std::uniform_real_distribution<float> x(0, 800), y(0, 480), turn(-180, 180), scale(0.5f, 2.0f);
  std::vector<SpriteState> out;
  for (int i = 0; i < kSprites; ++i) {
    // Braced initialisers are evaluated left to right, so the order of the random draws is fixed;
    // the casts keep the low 8 bits for each tint channel.
    out.push_back({{x(random), y(random)},
                   turn(random),
                   scale(random),
                   {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                    static_cast<std::uint8_t>(random())}});
  }
  return out;
}

Affine worldOf(const SpriteState& s) {
  // The last two terms put the image's centre (16, 16) on the position. At 90 degrees and scale 1,
  // c = 0 and n = 1, so they come to x − 16 and y + 16.
  const float r = s.degrees * kPi / 180.0f, c = std::cos(r) * s.scale, n = std::sin(r) * s.scale;
  // translate(position) · rotate · scale · translate(−centre)
  return {c, -n, n, c, s.position.x - (c * 16 + n * 16), s.position.y - (-n * 16 + c * 16)};
}

void rawFrames(benchmark::State& state, const DrawTarget& target) {
  TexturePtr texture(
      IMG_LoadTexture(target.renderer.get(), (BenchAssets::root() / kImage).c_str()));
  SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
  const std::vector<SpriteState> sprites = makeSprites();
  std::vector<Affine> worlds;
  for (const SpriteState& s : sprites) worlds.push_back(worldOf(s));
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
  for (auto _ : state) {
    SDL_SetRenderDrawColor(target.renderer.get(), 0, 0, 0, 255);
    SDL_RenderClear(target.renderer.get());
    // clear() keeps the capacity, so after the first frame the two vectors are refilled without
    // growing.
    vertices.clear();
    indices.clear();
    for (std::size_t i = 0; i < sprites.size(); ++i) {
      const Affine& m = worlds[i];
      const SDL_Color color{sprites[i].tint.r, sprites[i].tint.g, sprites[i].tint.b, 255};
      const Vec2 corners[4] = {m.apply({0, 0}), m.apply({32, 0}), m.apply({32, 32}),
                               m.apply({0, 32})};
      // Corners 0 and 1 are the bottom edge, as y points up here, while v = 0 is the image's top
      // row; hence v starts at 1.
      const float u[4] = {0, 1, 1, 0}, v[4] = {1, 1, 0, 0};
      const int base = static_cast<int>(vertices.size());
      for (int k = 0; k < 4; ++k) {
        // SDL's y points down, so y = 0 becomes 480, the bottom of the canvas.
        vertices.push_back({{corners[k].x, 480 - corners[k].y}, color, {u[k], v[k]}});
      }
      // Two triangles sharing the diagonal 0–2. The second sprite has base 4 and adds 4, 5, 6, 4,
      // 6, 7.
      for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(base + k);
    }
    SDL_RenderGeometry(target.renderer.get(), texture.get(), vertices.data(),
                       static_cast<int>(vertices.size()), indices.data(),
                       static_cast<int>(indices.size()));
    // Called once a frame here and in engineFrames, so its cost falls on both sides of the ratio.
    target.finish();
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Ticks the stage once during set-up; the timed loops then only build and draw the list, so no
// tick is part of a measured frame.
void runSpriteScene(Engine& engine) {
  auto scene = Scene::create(engine, "DrawBench");
  for (const SpriteState& s : makeSprites()) {
    auto sprite = Sprite::create(engine, kImage);
    sprite->setPosition(s.position);
    sprite->setRotation(s.degrees);
    sprite->setScale(s.scale);
    sprite->setColor(s.tint);
    scene->addChild(sprite);
  }
  engine.stage().runWithScene(scene);
  engine.stage().tick();
}

void engineFrames(benchmark::State& state, const DrawTarget& target) {
  // Declared before the engine that is given its services, so it is destroyed after it.
  null::NullServices quiet;
  Engine engine(BenchAssets::root(), quiet.services());
  runSpriteScene(engine);
  sdl::DrawListRenderer drawer(target.renderer.get(), BenchAssets::root(), nullptr);
  DrawList list;
  for (auto _ : state) {
    engine.stage().buildDrawList(list);
    drawer.draw(list);
    target.finish();
  }
  // The raw loop submits all its quads in one call, so the comparison holds only if the engine
  // also needs one batch. On an error ReportRuns passes the run over, and no ratio is printed for
  // that target.
  if (drawer.lastStats().batches != 1) state.SkipWithError("the sprites did not batch");
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The engine's own share of a frame: walking the tree into a draw list, no pixels.
void buildDrawList(benchmark::State& state) {
  null::NullServices quiet;
  Engine engine(BenchAssets::root(), quiet.services());
  runSpriteScene(engine);
  DrawList list;
  for (auto _ : state) {
    engine.stage().buildDrawList(list);
    benchmark::DoNotOptimize(list.quads.data());
  }
}

// Prints, after the usual table, how our path compares with the raw one on each target.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // With repetitions the median stands for the benchmark; it is reported after the runs.
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.error_occurred || (run.run_type != Run::RT_Iteration && !median)) continue;
      // The multiplier is units per second and the adjusted time is units per iteration: 1000 / 4
      // ms = 250 fps. A later run of the same name overwrites the earlier one, so the median,
      // coming last, is what stays.
      fps_[run.run_name.function_name] =
          benchmark::GetTimeUnitMultiplier(run.time_unit) / run.GetAdjustedRealTime();
    }
  }
  void printRatios(const std::vector<std::string>& targets) const {
    for (const std::string& t : targets) {
      const auto raw = fps_.find("draw/" + t + "/raw"), ours = fps_.find("draw/" + t + "/engine");
      // A target lacks one of the two when a filter left it out or its run failed; it then gets no
      // ratio line.
      if (raw == fps_.end() || ours == fps_.end()) continue;
      std::printf("%-24s raw %8.1f fps   engine %8.1f fps   engine/raw %.3f\n", t.c_str(),
                  raw->second, ours->second, ours->second / raw->second);
    }
  }

 private:
  std::map<std::string, double> fps_;
};

}  // namespace
}  // namespace ro::bench

int main(int argc, char** argv) {
  using namespace ro::bench;
  benchmark::Initialize(&argc, argv);
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // The driver variable has to be set before this, since SDL reads it when video starts; the
  // overwrite flag of 0 lets a value from the caller's environment win.
  ro::sdl::SdlContext context(ro::sdl::SdlSubsystems{.video = true});
  // Makes the image now, so that writing it cannot fall inside a benchmark.
  BenchAssets::root();
  // Owns the targets for the whole run, because the registered lambdas hold plain pointers to
  // them. Declared after the context, it is destroyed before SDL is shut down.
  std::vector<std::unique_ptr<DrawTarget>> targets;
  if (auto t = softwareTarget()) targets.push_back(std::move(t));
  if (context.hasVideo()) {
    if (auto t = windowTarget()) targets.push_back(std::move(t));
  }
  std::vector<std::string> names;
  for (const auto& t : targets) {
    const DrawTarget* target = t.get();
    names.push_back(target->name);
    benchmark::RegisterBenchmark(("draw/" + target->name + "/raw").c_str(),
                                 [target](benchmark::State& s) { rawFrames(s, *target); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("draw/" + target->name + "/engine").c_str(),
                                 [target](benchmark::State& s) { engineFrames(s, *target); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  benchmark::RegisterBenchmark("draw/buildDrawList", buildDrawList)->Unit(benchmark::kMicrosecond);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Needs the figures that the reporter gathered during the run, so it must come after it.
  reporter.printRatios(names);
  benchmark::Shutdown();
  return 0;
}
