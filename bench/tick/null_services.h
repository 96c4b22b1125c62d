// Services that do nothing, for benchmarks that need an Engine but must not measure I/O.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "ro/engine.h"

namespace ro::bench {

class NullSound : public SoundPlayer {
 public:
  void preload(std::string_view) override {}
  void play(std::string_view, bool, float, float, float) override {}
  void setVolume(float) override {}
  void stopAllMusic() override {}
};

// Forgets what it is given: a key set to 5 still reads 0.
class NullStore : public KeyValueStore {
 public:
  int getInt(std::string_view) override { return 0; }
  void setInt(std::string_view, int) override {}
  void flush() override {}
};

// Signing in changes nothing here: isSignedIn() stays false afterwards.
class NullBridge : public Bridge {
 public:
  void showBanner() override {}
  void hideBanner() override {}
  bool isSignedIn() override { return false; }
  void signIn() override {}
  void submitScore(std::string_view, int) override {}
  void showLeaderboards() override {}
};

// Time stands still, so results do not depend on when the benchmark runs.
class FixedClock : public Clock {
 public:
  std::int64_t nowSeconds() override { return 1000; }
};

class NullLog : public Log {
 public:
  void write(std::string_view) override {}
};

// Every label measures 100 × 30 whatever its text or style, so no font is needed.
class FixedTextMeasurer : public TextMeasurer {
 public:
  Size measure(const TextStyle&) override { return {100, 30}; }
};

class NullDisplay : public Display {
 public:
  bool hasView() override { return true; }
  void createView(std::string_view) override {}
};

// All of the above and an engine over them.
struct NullPlatform {
  // A non-null `text` takes the fixed measurer's place; it is not owned and must outlive the
  // engine.
  explicit NullPlatform(std::filesystem::path assets, TextMeasurer* text = nullptr)
      : engine(std::move(assets),
               Services{sound, store, bridge, clock, log, text ? *text : measurer, display}) {}
  NullSound sound;
  NullStore store;
  NullBridge bridge;
  FixedClock clock;
  NullLog log;
  FixedTextMeasurer measurer;
  NullDisplay display;
  // Declared last so that it is built after the services it is given and destroyed before them.
  Engine engine;
};

// Just the PNG signature and header: all the core reads to size an image.
inline void writePngHeader(const std::filesystem::path& file, std::uint32_t w, std::uint32_t h) {
  std::filesystem::create_directories(file.parent_path());
  // 8 bytes of signature, then the IHDR chunk: its length (13), its name, 13 bytes of data and 4
  // of checksum, left zero.
  std::array<unsigned char, 33> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                         0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  for (int i = 0; i < 4; ++i) {
    // PNG stores sizes high byte first: a width of 800 (0x320) becomes 00 00 03 20 in bytes 16 to
    // 19.
    bytes[16 + i] = static_cast<unsigned char>(w >> (24 - 8 * i));
    bytes[20 + i] = static_cast<unsigned char>(h >> (24 - 8 * i));
  }
  bytes[24] = 8;  // bit depth
  bytes[25] = 6;  // RGBA
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace ro::bench
