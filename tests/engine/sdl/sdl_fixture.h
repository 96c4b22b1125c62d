// Small real asset files made at test time (PNG through SDL_image, the system's DejaVu font, PCM
// WAV files) and a fixture that keeps SDL started.
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "ro/sdl/handles.h"
#include "ro/sdl/sdl_context.h"

namespace ro::sdl::test {

using PixelFn = std::function<SDL_Color(int x, int y)>;

inline void writePng(const std::filesystem::path& file, int w, int h, const PixelFn& pixel) {
  std::filesystem::create_directories(file.parent_path());
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888));
  ASSERT_TRUE(s) << SDL_GetError();
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < w; ++x) {
      const SDL_Color c = pixel(x, y);
      row[x] = SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a);
    }
  }
  ASSERT_EQ(IMG_SavePNG(s.get(), file.c_str()), 0) << IMG_GetError();
}

inline void writeFile(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

// 16-bit mono PCM: a quiet square wave, long enough to still play when a test looks.
inline void writeWav(const std::filesystem::path& file, double seconds) {
  const std::uint32_t rate = 22050;
  const auto samples = static_cast<std::uint32_t>(seconds * rate);
  std::string data;
  auto le = [&data](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) data.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  data += "RIFF";
  le(36 + samples * 2, 4);
  data += "WAVEfmt ";
  le(16, 4);
  le(1, 2);  // PCM
  le(1, 2);  // mono
  le(rate, 4);
  le(rate * 2, 4);
  le(2, 2);
  le(16, 2);
  data += "data";
  le(samples * 2, 4);
  for (std::uint32_t i = 0; i < samples; ++i) le((i / 50) % 2 ? 0x0800 : 0xf800, 2);
  writeFile(file, data);
}

inline SDL_Color solid(Uint8 r, Uint8 g, Uint8 b, Uint8 a = 255) { return {r, g, b, a}; }

// One folder of fixture assets per test process, removed when the process ends.
class FixtureAssets {
 public:
  static const std::filesystem::path& root() {
    static FixtureAssets assets;
    return assets.dir_;
  }

 private:
  FixtureAssets()
      : dir_(std::filesystem::temp_directory_path() /
             ("ro-sdl-assets-" + std::to_string(::getpid()))) {
    SdlContext context;  // SDL_image for the PNG writer
    writePng(dir_ / "image/white.png", 32, 32, [](int, int) { return solid(255, 255, 255); });
    writePng(dir_ / "image/grey.png", 32, 32, [](int, int) { return solid(200, 200, 200); });
    // Red in the image's top half, blue in its bottom half.
    writePng(dir_ / "image/updown.png", 32, 32,
             [](int, int y) { return y < 16 ? solid(255, 0, 0) : solid(0, 0, 255); });
    writePng(dir_ / "image/leftright.png", 32, 32,
             [](int x, int) { return x < 16 ? solid(0, 255, 0) : solid(255, 0, 255); });
    // A colour a quarter, so a turn or a mirror shows: red, green above blue, yellow.
    writePng(dir_ / "image/quarters.png", 32, 32, [](int x, int y) {
      if (y < 16) return x < 16 ? solid(255, 0, 0) : solid(0, 255, 0);
      return x < 16 ? solid(0, 0, 255) : solid(255, 255, 0);
    });
    // A soft disc on a transparent ground, brighter to the left.
    writePng(dir_ / "image/disc.png", 32, 32, [](int x, int y) {
      const int d2 = (x - 16) * (x - 16) + (y - 16) * (y - 16);
      const auto a = static_cast<Uint8>(d2 > 225 ? 0 : 255 - d2);
      return solid(static_cast<Uint8>(255 - 4 * x), 200, 80, a);
    });
    writePng(dir_ / "image/apple.png", 20, 21, [](int, int) { return solid(200, 30, 30); });
    writeFile(dir_ / "image/notpng.png", "this is a text file, not a picture\n");
    {
      std::ifstream in(dir_ / "image/apple.png", std::ios::binary);
      std::string head(40, '\0');
      in.read(head.data(), 40);
      writeFile(dir_ / "image/truncated.png", head);
    }
    std::filesystem::create_directories(dir_ / "Fonts");
    std::filesystem::copy_file(RO_TEST_FONT, dir_ / "Fonts/Test.ttf",
                               std::filesystem::copy_options::overwrite_existing);
    writeFile(dir_ / "Fonts/broken.ttf", "not a font at all");
    writeWav(dir_ / "Sounds/beep.wav", 0.1);
    writeWav(dir_ / "Sounds/long.wav", 5.0);
    writeFile(dir_ / "Sounds/bad.wav", std::string("RIFF\x10\0\0\0WAVEjunkjunkjunk", 24));
    writeFile(dir_ / "Sounds/text.wav", "hello");
  }
  ~FixtureAssets() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::filesystem::path dir_;
};

inline const std::filesystem::path& fixtureAssets() { return FixtureAssets::root(); }

class SdlTest : public ::testing::Test {
 protected:
  SdlTest() { fixtureAssets(); }
  SdlContext context;
};

}  // namespace ro::sdl::test
