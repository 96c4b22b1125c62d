// A small platform for tests that need an Engine without SDL: services that record what they
// are asked in one list of lines (the store keeping its values in memory), beside the engine's
// own fixed clock, estimated text measurer and ever-present view. Assets come from the
// repository's assets/ folder.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ro/engine.h"
#include "ro/null/estimated_text_measurer.h"
#include "ro/null/fixed_clock.h"
#include "ro/null/memory_shelf.h"
#include "ro/null/memory_store.h"
#include "ro/null/null_services.h"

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

// The store in memory, noting every write and flush.
class RecordingStore : public null::MemoryStore {
 public:
  explicit RecordingStore(Recorder& rec) : rec_(rec) {}
  void setInt(std::string_view key, int value) override;
  void flush() override;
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

class RecordingLog : public Log {
 public:
  explicit RecordingLog(Recorder& rec) : rec_(rec) {}
  void write(std::string_view line) override { rec_.add("log " + std::string(line)); }

 private:
  Recorder& rec_;
};

std::filesystem::path repoAssets();

// The recording services above and the shared quiet ones, wired into one Engine. The files the
// game keeps go to `files`, or to the shelf given.
class TestPlatform {
 public:
  explicit TestPlatform(std::filesystem::path assets = repoAssets(), FileShelf* shelf = nullptr);
  Engine& engine() { return *engine_; }
  // Runs n fixed ticks.
  void ticks(int n);

  Recorder rec;
  RecordingStore store{rec};
  RecordingSound sound{rec};
  RecordingBridge bridge{rec};
  null::FixedClock clock{1000};
  RecordingLog log{rec};
  null::EstimatedTextMeasurer text;
  null::NullDisplay display;
  null::MemoryShelf files;

 private:
  std::unique_ptr<Engine> engine_;
};

}  // namespace ro::test
