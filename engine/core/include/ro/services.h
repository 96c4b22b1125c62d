// The small interfaces through which the engine and the game reach the outside world.
// Each has a real implementation (SDL, file system), a recording one (headless runs) and a
// do-nothing one (engine/null, for tests, benchmarks and the course checker).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ro/geometry.h"

namespace ro {

class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  virtual void preload(std::string_view path) = 0;
  virtual void play(std::string_view path, bool loop, float pitch, float pan, float gain) = 0;
  virtual void setVolume(float volume) = 0;  // effects volume, 0 … 1
  virtual void stopAllMusic() = 0;           // the streamed-audio player: stop everything
};

// Integer key-value store: absent keys read 0.
class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;
  virtual int getInt(std::string_view key) = 0;
  virtual void setInt(std::string_view key, int value) = 0;
  virtual void flush() = 0;
};

// Banner advertisement and games service.
class Bridge {
 public:
  virtual ~Bridge() = default;
  virtual void showBanner() = 0;
  virtual void hideBanner() = 0;
  virtual bool isSignedIn() = 0;
  virtual void signIn() = 0;
  virtual void submitScore(std::string_view leaderboardId, int score) = 0;
  virtual void showLeaderboards() = 0;
};

// Wall clock in whole seconds; seeds the random generator, fixed in tests.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int64_t nowSeconds() = 0;
};

// The platform log: one line at a time, already formatted.
class Log {
 public:
  virtual ~Log() = default;
  virtual void write(std::string_view line) = 0;
};

// What a label draws; the backend renders it, the measurer sizes it.
struct TextStyle {
  std::string fontPath;
  float fontSize = 12;
  int outlineWidth = 0;
  std::string text;
  bool operator==(const TextStyle&) const = default;
};

// Size of rendered text in canvas points, outline included.
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  virtual Size measure(const TextStyle& style) = 0;
};

// The view (window) as the application's launch sees it.
class Display {
 public:
  virtual ~Display() = default;
  virtual bool hasView() = 0;
  virtual void createView(std::string_view name) = 0;
};

}  // namespace ro
