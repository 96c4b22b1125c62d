// A small platform for tests that need an Engine without SDL: an in-memory store, services
// that record what they are asked in one list of lines, a fixed clock and a simple text
// measurer. Assets come from the repository's assets/ folder.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ro/engine.h"

namespace ro::test {

// Lines in the same words as the headless trace, without the tick: "sound Sounds/coin9.wav".
class Recorder {
 public:
  void add(std::string line) { lines.push_back(std::move(line)); }
  bool contains(const std::string& line) const;
  std::size_t count(const std::string& line) const;
  void clear() { lines.clear(); }
  std::vector<std::string> lines;
};

class MemoryStore : public KeyValueStore {
 public:
  explicit MemoryStore(Recorder& rec) : rec_(rec) {}
  int getInt(std::string_view key) override;
  void setInt(std::string_view key, int value) override;
  void flush() override;
  std::map<std::string, int, std::less<>> values;
  int flushes = 0;

 private:
  Recorder& rec_;
};

class RecordingSound : public SoundPlayer {
 public:
  explicit RecordingSound(Recorder& rec) : rec_(rec) {}
  void preload(std::string_view path) override;
  void play(std::string_view path, bool loop, float pitch, float pan, float gain) override;
  void setVolume(float volume) override;
  void stopAllMusic() override;
  float volume = 1;

 private:
  Recorder& rec_;
};

class RecordingBridge : public Bridge {
 public:
  explicit RecordingBridge(Recorder& rec) : rec_(rec) {}
  void showBanner() override;
  void hideBanner() override;
  bool isSignedIn() override;
  void signIn() override;
  void submitScore(std::string_view leaderboardId, int score) override;
  void showLeaderboards() override;
  bool signedIn = false;

 private:
  Recorder& rec_;
};

class FixedClock : public Clock {
 public:
  std::int64_t nowSeconds() override { return seconds; }
  std::int64_t seconds = 1000;
};

class RecordingLog : public Log {
 public:
  explicit RecordingLog(Recorder& rec) : rec_(rec) {}
  void write(std::string_view line) override { rec_.add("log " + std::string(line)); }

 private:
  Recorder& rec_;
};

// Width: 0.6 × size per character plus the outline on both sides; height: size + outline.
class SimpleTextMeasurer : public TextMeasurer {
 public:
  Size measure(const TextStyle& style) override;
};

class NullDisplay : public Display {
 public:
  bool hasView() override { return true; }
  void createView(std::string_view) override {}
};

std::filesystem::path repoAssets();

// Everything above wired into one Engine.
class TestPlatform {
 public:
  explicit TestPlatform(std::filesystem::path assets = repoAssets());
  Engine& engine() { return *engine_; }
  // Runs n fixed ticks.
  void ticks(int n);

  Recorder rec;
  MemoryStore store{rec};
  RecordingSound sound{rec};
  RecordingBridge bridge{rec};
  FixedClock clock;
  RecordingLog log{rec};
  SimpleTextMeasurer text;
  NullDisplay display;

 private:
  std::unique_ptr<Engine> engine_;
};

}  // namespace ro::test
