/*
 * Prints one trace line for each request and then does what little a headless run can do: store
 * writes pass to the inner store, sign-in is remembered, and sound and the other requests end at
 * the trace. Line breaks in the text are left to Trace::line to escape.
 */
#include "ro/headless/tracing_services.h"

#include <cstdio>
#include <string>

namespace ro::headless {

namespace {
std::string words(std::string_view first, std::string_view rest) {
  std::string s;
  s.reserve(first.size() + 1 + rest.size());
  s.append(first).append(" ").append(rest);
  return s;
}
}  // namespace

void TracingSound::preload(std::string_view path) { trace_.line(words("preload", path)); }

// Loop, pitch, pan and gain are dropped, so looping music and a single effect look alike in the
// trace.
void TracingSound::play(std::string_view path, bool, float, float, float) {
  trace_.line(words("sound", path));
}

void TracingSound::setVolume(float volume) {
  char v[32];
  // %g keeps six significant digits and drops trailing zeros: 0.1f prints as "0.1", 1 as "1".
  std::snprintf(v, sizeof v, "%g", static_cast<double>(volume));
  trace_.line(words("volume", v));
}

void TracingSound::stopAllMusic() { trace_.line("stopMusic"); }

void TracingStore::setInt(std::string_view key, int value) {
  trace_.line("set " + std::string(key) + " " + std::to_string(value));
  inner_.setInt(key, value);
}

void TracingStore::flush() {
  trace_.line("flush");
  inner_.flush();
}

void TracingBridge::showBanner() { trace_.line("bridge showBanner"); }
void TracingBridge::hideBanner() { trace_.line("bridge hideBanner"); }

bool TracingBridge::isSignedIn() {
  trace_.line("bridge isSignedIn");
  return signedIn_;
}

void TracingBridge::signIn() {
  // Signing in succeeds at once, so the next isSignedIn returns true.
  trace_.line("bridge signIn");
  signedIn_ = true;
}

void TracingBridge::submitScore(std::string_view leaderboardId, int score) {
  trace_.line("bridge submitScore " + std::string(leaderboardId) + " " + std::to_string(score));
}

void TracingBridge::showLeaderboards() { trace_.line("bridge showLeaderboards"); }

void TracingLog::write(std::string_view line) { trace_.line(words("log", line)); }

}  // namespace ro::headless
