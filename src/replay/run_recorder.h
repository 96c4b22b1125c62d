// Notes a level's run as it is played, for its replay: what set-up read, then every touch the
// level's layer is given and every tick that saw no elapsed time, by run tick.
#pragma once

#include <cstdint>
#include <optional>

#include "levels/level_record.h"
#include "replay/replay.h"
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
  // At the run's first panel, its replay; nothing at a later panel, or when the run held what a
  // replay cannot (replay.h's bounds, or a touch it could not give back).
  std::optional<Replay> finish(std::int64_t stageTick, int score, bool cleared);

 private:
  // The run tick of stageTick, or nothing (and the run is given up) when a replay cannot hold it.
  std::optional<std::int64_t> runTick(std::int64_t stageTick);
  void giveUp();

  Replay replay_;
  std::int64_t setUpTick_ = 0;
  int held_ = 0;  // touches begun and not yet ended
  bool recording_ = false;
};

}  // namespace game
