// A run as a replay: everything its result depends on, so that the game's own code, fed the same
// touches on the same courses, plays it again tick for tick. Its text form is replay_format.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "level/rules_version.h"

namespace game {

// Run ticks count the ticks of the level's scene: its set-up is tick 0, and tick 1 is the first
// tick it runs (the first `--level N` runs). Input comes in tick 1 at the earliest.
struct ReplayEvent {
  enum class Kind : std::uint8_t {
    Down,    // a touch begins
    Up,      // a touch ends
    Resume,  // the game came back from the background: the tick sees no elapsed time
  };
  std::int64_t tick = 0;
  Kind kind = Kind::Down;
  int touchId = 0;  // Down and Up
  float x = 0;      // Down and Up: canvas points
  float y = 0;
  bool operator==(const ReplayEvent&) const = default;
};

inline constexpr int kReplayFormatVersion = 2;

// A state hash is kept for every second of a run: run ticks 1 to 60 are its first second.
inline constexpr std::int64_t kTicksPerStateHash = 60;

struct Replay {
  int format = kReplayFormatVersion;  // of its text; format 1 holds no rules and no state hashes
  int rules = kRulesVersion;          // the rules it was played by; a format 1 run's are version 1
  int level = 0;
  std::uint64_t course = 0;  // courseId() of the level's data the run was played on
  std::int64_t seed = 0;     // the clock's whole seconds at set-up, which seeded srand48
  // What set-up read from the store: the sound setting, the attempt counter, the best score.
  int sound = 0;
  int attempt = 0;
  int best = 0;
  std::int64_t ticks = 0;  // the run tick that built the run's first panel
  bool cleared = false;    // else lost
  int score = 0;
  std::vector<ReplayEvent> events;  // by tick; a tick's Resume comes before its touches
  // Format 2: the level's state hash as it stood at the end of each second of the run, the last
  // one at its last tick (StateDigest). A replayed run that differs shows in the first that
  // differs, so a refusal can name the second.
  std::vector<std::uint32_t> stateHashes;
  bool operator==(const Replay&) const = default;
};

// The state hashes a run of `ticks` ticks keeps: one for each second begun.
constexpr std::size_t stateHashCount(std::int64_t ticks) {
  return ticks <= 0
             ? 0
             : static_cast<std::size_t>((ticks + kTicksPerStateHash - 1) / kTicksPerStateHash);
}

// Bounds on what a replay may hold, so a hostile one costs little to read and to play. A run
// that outgrows them is not kept.
inline constexpr std::int64_t kMaxReplayTicks = 4 * 60 * 60 * 60;  // four hours of play
inline constexpr std::size_t kMaxReplayEvents = 16000;
inline constexpr std::size_t kMaxReplayStateHashes = stateHashCount(kMaxReplayTicks);
// The longest line a reader takes. The longest a recorder writes is an event of 55 bytes,
// "864000 down -2147483648 -1.17549435e-38 -1.17549435e-38"; a state hash takes 8.
inline constexpr std::size_t kMaxReplayLineBytes = 64;
inline constexpr std::size_t kLongestEventLine = 55;
inline constexpr std::size_t kMaxReplayBytes = 1 << 20;
static_assert((kLongestEventLine + 1) * kMaxReplayEvents + 9 * kMaxReplayStateHashes +
                      (kMaxReplayLineBytes + 1) * 16 <=
                  kMaxReplayBytes,
              "a replay within its event, state hash and line bounds fits the file bound");

}  // namespace game
