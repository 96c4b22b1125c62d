// Services that do nothing, and one bundle of them for an engine that must not reach the
// outside: no sound, no saved file, no bridge request, no log line, a view always there.
#pragma once

#include <cstdint>
#include <string_view>

#include "ro/engine.h"
#include "ro/null/estimated_text_measurer.h"
#include "ro/null/fixed_clock.h"
#include "ro/services.h"

namespace ro::null {

class NullSound final : public SoundPlayer {
 public:
  void preload(std::string_view) override {}
  void play(std::string_view, bool, float, float, float) override {}
  void setVolume(float) override {}
  void stopAllMusic() override {}
};

// Keeps nothing: every key reads 0, whatever was set.
class NullStore final : public KeyValueStore {
 public:
  int getInt(std::string_view) override { return 0; }
  void setInt(std::string_view, int) override {}
  void flush() override {}
};

// Never signed in, and signing in changes nothing.
class NullBridge final : public Bridge {
 public:
  void showBanner() override {}
  void hideBanner() override {}
  bool isSignedIn() override { return false; }
  void signIn() override {}
  void submitScore(std::string_view, int) override {}
  void showLeaderboards() override {}
};

class NullLog final : public Log {
 public:
  void write(std::string_view) override {}
};

// Nothing to open: the application's "create a view" step finds one already there.
class NullDisplay final : public Display {
 public:
  bool hasView() override { return true; }
  void createView(std::string_view) override {}
};

// One of each, with the clock stopped at `clockSeconds` (by default the second the golden
// replays fix) and labels sized by estimate. Hands out references to its members, so it stays
// where it was made and outlives the engine built on it.
class NullServices {
 public:
  explicit NullServices(std::int64_t clockSeconds = 1000) : clock(clockSeconds) {}
  NullServices(const NullServices&) = delete;
  NullServices& operator=(const NullServices&) = delete;

  Services services() { return {sound, store, bridge, clock, log, text, display}; }

  NullSound sound;
  NullStore store;
  NullBridge bridge;
  FixedClock clock;
  NullLog log;
  EstimatedTextMeasurer text;
  NullDisplay display;
};

}  // namespace ro::null
