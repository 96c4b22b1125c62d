#include "replay/run_recorder.h"

#include <cmath>

#include "replay/course_id.h"

namespace game {

void RunRecorder::start(const LevelRecord& level, std::int64_t stageTick, const SetUp& setUp) {
  replay_ = Replay{};
  replay_.level = level.number;
  replay_.course = courseId(level);
  replay_.seed = setUp.seed;
  replay_.sound = setUp.sound;
  replay_.attempt = setUp.attempt;
  replay_.best = setUp.best;
  setUpTick_ = stageTick;
  recording_ = true;
}

void RunRecorder::giveUp() {
  recording_ = false;
  replay_.events = {};
}

std::optional<std::int64_t> RunRecorder::runTick(std::int64_t stageTick) {
  if (!recording_) return std::nullopt;
  const std::int64_t tick = stageTick - setUpTick_;
  // Input in the set-up's own tick could not be fed back: a replay starts in the tick after it.
  if (tick < 1 || tick > kMaxReplayTicks) {
    giveUp();
    return std::nullopt;
  }
  return tick;
}

void RunRecorder::touch(std::int64_t stageTick, bool began, const ro::Touch& touch) {
  const auto tick = runTick(stageTick);
  if (!tick) return;
  if (replay_.events.size() >= kMaxReplayEvents || !std::isfinite(touch.location.x) ||
      !std::isfinite(touch.location.y)) {
    giveUp();
    return;
  }
  replay_.events.push_back({.tick = *tick,
                            .kind = began ? ReplayEvent::Kind::Down : ReplayEvent::Kind::Up,
                            .touchId = touch.id,
                            .x = touch.location.x,
                            .y = touch.location.y});
}

void RunRecorder::noElapsedTime(std::int64_t stageTick) {
  // The set-up's tick: nothing of the level has started to count time yet.
  if (recording_ && stageTick == setUpTick_) return;
  const auto tick = runTick(stageTick);
  if (!tick) return;
  if (replay_.events.size() >= kMaxReplayEvents) {
    giveUp();
    return;
  }
  // The frame update learns of it after the tick's touches; the replay needs it before them.
  auto at = replay_.events.end();
  while (at != replay_.events.begin() && std::prev(at)->tick == *tick) --at;
  replay_.events.insert(at, {.tick = *tick, .kind = ReplayEvent::Kind::Resume});
}

std::optional<Replay> RunRecorder::finish(std::int64_t stageTick, int score, bool cleared) {
  const auto tick = runTick(stageTick);
  if (!tick) return std::nullopt;
  recording_ = false;
  replay_.ticks = *tick;
  replay_.score = score;
  replay_.cleared = cleared;
  return std::move(replay_);
}

}  // namespace game
