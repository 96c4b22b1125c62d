// A test engine with a few images whose sizes are known, made as PNG headers in a temp folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "ro/engine.h"
#include "ro/scene.h"
#include "ro/sprite.h"
#include "test_platform.h"

namespace ro::test {

// Writes the start of a PNG, just far enough to hold its size: signature, header chunk and no
// pixels. The folder is made first because ofstream creates no directories.
inline void writePngHeader(const std::filesystem::path& file, unsigned w, unsigned h) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  out.write(reinterpret_cast<const char*>(sig), 8);
  // The header chunk's length: 4 bytes of width, 4 of height and the 5 in rest.
  const unsigned char len[4] = {0, 0, 0, 13};
  out.write(reinterpret_cast<const char*>(len), 4);
  out.write("IHDR", 4);
  // PNG stores integers high byte first, so 400 goes out as 0, 0, 1, 144 whatever the machine's
  // own order.
  auto be = [&](unsigned v) {
    const unsigned char b[4] = {static_cast<unsigned char>(v >> 24),
                                static_cast<unsigned char>(v >> 16),
                                static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
    out.write(reinterpret_cast<const char*>(b), 4);
  };
  be(w);
  be(h);
  const unsigned char rest[5] = {8, 6, 0, 0, 0};
  out.write(reinterpret_cast<const char*>(rest), 5);
}

inline std::filesystem::path fixtureAssets() {
  // Built on the first call and shared by the whole process, so a file one test adds is there for
  // later ones. The process id keeps test programs running side by side apart.
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() /
             ("ro-core-assets-" + std::to_string(::getpid()));
    writePngHeader(d / "box.png", 40, 20);
    writePngHeader(d / "body.png", 52, 400);
    writePngHeader(d / "f0.png", 8, 8);
    writePngHeader(d / "f1.png", 8, 8);
    writePngHeader(d / "f2.png", 8, 8);
    writePngHeader(d / "f3.png", 8, 8);
    return d;
  }();
  return dir;
}

// An engine running one empty scene, ready for nodes.
class CoreTest : public ::testing::Test {
 protected:
  CoreTest() : platform(fixtureAssets()) {
    scene = Scene::create(engine(), "TestScene");
    engine().stage().runWithScene(scene);
  }
  Engine& engine() { return platform.engine(); }
  Stage& stage() { return engine().stage(); }
  std::shared_ptr<Sprite> sprite(const char* path = "box.png") {
    return Sprite::create(engine(), path);
  }
  void ticks(int n) { platform.ticks(n); }

  // Declared before scene, so it is built first and outlives the fixture's hold on the scene made
  // from its engine.
  TestPlatform platform;
  ScenePtr scene;
};

}  // namespace ro::test
