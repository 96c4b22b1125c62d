// One stage tick of a busy scene: 1000 sprites, each running a frame animation, a move back and
// forth and a rotation, all repeated forever. Goal: at most 0.1 ms a tick.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "ro/action.h"
#include "ro/engine.h"
#include "ro/null/null_services.h"
#include "ro/scene.h"
#include "ro/sprite.h"

namespace ro::bench {
namespace {

// Just the PNG signature and header: all the core reads to size an image.
void writePngHeader(const std::filesystem::path& file, std::uint32_t w, std::uint32_t h) {
  std::filesystem::create_directories(file.parent_path());
  std::array<unsigned char, 33> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                         0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  for (int i = 0; i < 4; ++i) {
    bytes[16 + i] = static_cast<unsigned char>(w >> (24 - 8 * i));
    bytes[20 + i] = static_cast<unsigned char>(h >> (24 - 8 * i));
  }
  bytes[24] = 8;  // bit depth
  bytes[25] = 6;  // RGBA
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Three 32 × 32 frames in a temporary folder that goes when the process ends.
class BenchAssets {
 public:
  static const std::filesystem::path& root() {
    static BenchAssets assets;
    return assets.dir_;
  }

 private:
  BenchAssets()
      : dir_(std::filesystem::temp_directory_path() /
             ("ro-tick-bench-" + std::to_string(::getpid()))) {
    for (int i = 0; i < 3; ++i) writePngHeader(dir_ / ("f" + std::to_string(i) + ".png"), 32, 32);
  }
  ~BenchAssets() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::filesystem::path dir_;
};

void BM_TickBusyScene(benchmark::State& state) {
  const int sprites = static_cast<int>(state.range(0));
  null::NullServices quiet;
  Engine engine(BenchAssets::root(), quiet.services());
  auto scene = Scene::create(engine, "BenchScene");
  auto layer = Layer::create(engine);
  scene->addChild(layer);
  std::vector<ImageRef> frames;
  for (int i = 0; i < 3; ++i)
    frames.push_back(engine.images().get("f" + std::to_string(i) + ".png"));
  std::mt19937 random(1);
  std::uniform_real_distribution<float> x(0, 800), y(0, 480);
  for (int i = 0; i < sprites; ++i) {
    auto sprite = std::make_shared<Sprite>(engine, frames[0]);
    sprite->setPosition(x(random), y(random));
    layer->addChild(sprite);
    sprite->runAction(repeatForever(animate(frames, 0.1)));
    sprite->runAction(repeatForever(
        sequence({moveTo(2.0, {x(random), y(random)}), moveTo(2.0, {x(random), y(random)})})));
    sprite->runAction(repeatForever(rotateBy(1.5, 360)));
  }
  engine.stage().runWithScene(scene);
  engine.stage().tick();  // the actions start advancing from the tick after they were started
  for (auto _ : state) engine.stage().tick();
  state.counters["sprites"] = sprites;
}
BENCHMARK(BM_TickBusyScene)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ro::bench

BENCHMARK_MAIN();
