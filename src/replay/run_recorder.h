// Notes a level's run as it is played, for its replay: what set-up read, then every touch the
// level's layer is given, every tick that saw no elapsed time, and the level's state at the end
// of every tick, by run tick.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "levels/level_record.h"
#include "replay/replay.h"
#include "replay/state_digest.h"
#include "ro/input.h"

namespace game {

class RunRecorder {
 public:
  struct SetUp {
    std::int64_t seed = 0;
    int sound = 0;
    int attempt = 0;
    int best = 0;
  };

  // The run starts with its level's set-up, in stage tick `stageTick` (run tick 0).
  void start(const LevelRecord& level, std::int64_t stageTick, const SetUp& setUp);
  void touch(std::int64_t stageTick, bool began, const ro::Touch& touch);
  // The tick saw no elapsed time: the game had just come back from the background.
  void noElapsedTime(std::int64_t stageTick);
  // The level's state at the end of the tick's update (StateDigest); `settled` once nothing can
  // change the run's outcome any more.
  void tickState(std::int64_t stageTick, std::uint64_t state, bool settled);
  // At the run's first panel, its replay; nothing at a later panel, or when the run held what a
  // replay cannot (replay.h's bounds, or a touch it could not give back).
  std::optional<Replay> finish(std::int64_t stageTick, int score, bool cleared);

  // The run so far, as a replay player looks on: the state digests, and the state hashes of each
  // second begun (the last one as it stands). Kept after finish().
  const StateDigest& digest() const { return digest_; }
  std::vector<std::uint32_t> stateHashesSoFar() const;

 private:
  // The run tick of stageTick, or nothing (and the run is given up) when a replay cannot hold it.
  std::optional<std::int64_t> runTick(std::int64_t stageTick);
  void giveUp();

  // A second's hash is kept in the first tick of the next, which may be a steady tick that must
  // not allocate: the room is made ahead, in ticks that allocate anyway.
  void makeRoomForSeconds();

  Replay replay_;
  StateDigest digest_;
  std::vector<std::uint32_t> seconds_;  // the state hashes of the seconds finished
  std::int64_t setUpTick_ = 0;
  std::int64_t lastStateTick_ = 0;  // the run tick of the last state noted
  int held_ = 0;                    // touches begun and not yet ended
  bool recording_ = false;
};

}  // namespace game
