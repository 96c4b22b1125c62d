/*
 * Turns calls on the store, sound and bridge into lines of text in one shared Recorder, so a test
 * can check their order across services as well as their presence. TestPlatform hands these
 * services to an Engine and advances its stage tick by tick.
 */
#include "test_platform.h"

#include <algorithm>
#include <cstdio>

namespace ro::test {

bool Recorder::contains(const std::string& line) const { return count(line) > 0; }

std::size_t Recorder::count(const std::string& line) const {
  // Whole lines are compared, so "sound a" does not match "sound a.wav".
  return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

void RecordingStore::setInt(std::string_view key, int value) {
  null::MemoryStore::setInt(key, value);
  rec_.add("set " + std::string(key) + " " + std::to_string(value));
}

void RecordingStore::flush() {
  ++flushes;
  rec_.add("flush");
}

void RecordingSound::preload(std::string_view path) { rec_.add("preload " + std::string(path)); }

void RecordingSound::play(std::string_view path, bool, float, float, float) {
  // Loop, pitch, pan and gain are left out of the line, so plays that differ only in these count
  // as the same.
  rec_.add("sound " + std::string(path));
}

void RecordingSound::setVolume(float v) {
  volume = v;
  char buf[32];
  // %g drops trailing zeros: 1 gives "volume 1" and 0.5 gives "volume 0.5".
  std::snprintf(buf, sizeof buf, "volume %g", static_cast<double>(v));
  rec_.add(buf);
}

void RecordingSound::stopAllMusic() { rec_.add("stopMusic"); }

void RecordingBridge::showBanner() { rec_.add("bridge showBanner"); }
void RecordingBridge::hideBanner() { rec_.add("bridge hideBanner"); }
bool RecordingBridge::isSignedIn() {
  rec_.add("bridge isSignedIn");
  return signedIn;
}
void RecordingBridge::signIn() {
  rec_.add("bridge signIn");
  // Signing in succeeds at once, so the next isSignedIn() answers true.
  signedIn = true;
}
void RecordingBridge::submitScore(std::string_view id, int score) {
  rec_.add("bridge submitScore " + std::string(id) + " " + std::to_string(score));
}
void RecordingBridge::showLeaderboards() { rec_.add("bridge showLeaderboards"); }

std::filesystem::path repoAssets() { return RO_TEST_ASSET_DIR; }

// The header declares `engine_` after the services, so they are built before the engine and
// destroyed after it; keep that order. A null shelf selects the platform's own `files`.
TestPlatform::TestPlatform(std::filesystem::path assets, FileShelf* shelf)
    : engine_(std::make_unique<Engine>(std::move(assets),
                                       Services{sound, store, bridge, clock, log, text, display,
                                                shelf != nullptr ? shelf : &files})) {}

void TestPlatform::ticks(int n) {
  for (int i = 0; i < n; ++i) engine_->stage().tick();
}

}  // namespace ro::test
