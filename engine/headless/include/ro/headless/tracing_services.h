// The headless platform's services: each does what the game asks (or nothing, where there is
// no device) and prints one trace line per call, in the words of the automation interface.
#pragma once

#include <string_view>

#include "ro/file_store.h"
#include "ro/headless/trace.h"
#include "ro/services.h"

namespace ro::headless {

// "preload PATH", "sound PATH" (at any volume), "volume V" (%g), "stopMusic". Nothing is heard.
class TracingSound final : public SoundPlayer {
 public:
  explicit TracingSound(Trace& trace) : trace_(trace) {}
  void preload(std::string_view path) override;
  void play(std::string_view path, bool loop, float pitch, float pan, float gain) override;
  void setVolume(float volume) override;
  void stopAllMusic() override;

 private:
  Trace& trace_;
};

// The real store file underneath (or, for a replay, a store in memory), so a run leaves the
// progress a player would have. "set KEY VALUE" and "flush" on every call, whether or not
// anything changed.
class TracingStore final : public KeyValueStore {
 public:
  // `values` is what `inner` holds, kept up to date by it.
  TracingStore(KeyValueStore& inner, const ProgressValues& values, Trace& trace)
      : inner_(inner), values_(values), trace_(trace) {}
  int getInt(std::string_view key) override { return inner_.getInt(key); }
  void setInt(std::string_view key, int value) override;
  void flush() override;

  // Every stored key in key order.
  const ProgressValues& values() const { return values_; }

 private:
  KeyValueStore& inner_;
  const ProgressValues& values_;
  Trace& trace_;
};

// "bridge CALL ARGS…" for every request, isSignedIn included ("bridge isSignedIn"). The player
// counts as signed in from the first signIn on.
class TracingBridge final : public Bridge {
 public:
  explicit TracingBridge(Trace& trace) : trace_(trace) {}
  void showBanner() override;
  void hideBanner() override;
  bool isSignedIn() override;
  void signIn() override;
  void submitScore(std::string_view leaderboardId, int score) override;
  void showLeaderboards() override;

 private:
  Trace& trace_;
  bool signedIn_ = false;
};

// "log TEXT".
class TracingLog final : public Log {
 public:
  explicit TracingLog(Trace& trace) : trace_(trace) {}
  void write(std::string_view line) override;

 private:
  Trace& trace_;
};

}  // namespace ro::headless
