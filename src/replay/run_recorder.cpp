#include "replay/run_recorder.h"

#include <algorithm>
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
  digest_ = {};
  seconds_.clear();
  makeRoomForSeconds();
  setUpTick_ = stageTick;
  lastStateTick_ = 0;
  held_ = 0;
  recording_ = true;
}

void RunRecorder::giveUp() {
  recording_ = false;
  replay_.events = {};
  seconds_ = {};
}

void RunRecorder::makeRoomForSeconds() {
  // A minute ahead: a level is over in well under a minute once its prompt is tapped, and every
  // tap makes room again.
  constexpr std::size_t kAhead = 64;
  if (seconds_.capacity() < seconds_.size() + kAhead) {
    seconds_.reserve(std::max(seconds_.size() + kAhead, 2 * seconds_.capacity()));
  }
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
  // A touch ends in a tick that may make nothing at all (the robot let go), and such a tick of
  // steady play allocates nothing: room for the ends of every touch held is made as a touch
  // begins, in a tick that makes the shot's sprites anyway.
  if (began) {
    ++held_;
    const std::size_t needed = replay_.events.size() + 1 + static_cast<std::size_t>(held_);
    if (replay_.events.capacity() < needed) {
      replay_.events.reserve(std::max(needed, 2 * replay_.events.capacity()));
    }
    makeRoomForSeconds();
  } else {
    held_ = std::max(0, held_ - 1);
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

void RunRecorder::tickState(std::int64_t stageTick, std::uint64_t state, bool settled) {
  // The set-up's own tick is no tick of the run.
  if (!recording_ || stageTick <= setUpTick_) return;
  const auto tick = runTick(stageTick);
  if (!tick) return;
  // The first tick of a second keeps the one before, as its last tick left it.
  while (static_cast<std::int64_t>(seconds_.size()) < (*tick - 1) / kTicksPerStateHash) {
    seconds_.push_back(digest_.runSample());
  }
  digest_.add(state, settled);
  lastStateTick_ = *tick;
}

std::vector<std::uint32_t> RunRecorder::stateHashesSoFar() const {
  std::vector<std::uint32_t> hashes = seconds_;
  while (hashes.size() < stateHashCount(lastStateTick_)) hashes.push_back(digest_.runSample());
  return hashes;
}

std::optional<Replay> RunRecorder::finish(std::int64_t stageTick, int score, bool cleared) {
  const auto tick = runTick(stageTick);
  if (!tick) return std::nullopt;
  recording_ = false;
  replay_.ticks = *tick;
  replay_.score = score;
  replay_.cleared = cleared;
  // Every second begun has its hash, the last as the run's last tick left it. A run finished
  // ahead of its end (a cleared run closed before its panel) has the hashes of the seconds it
  // played through: the rest it never saw, and its replay plays them out all the same.
  replay_.stateHashes = std::move(seconds_);
  if (lastStateTick_ == *tick) {
    while (replay_.stateHashes.size() < stateHashCount(*tick)) {
      replay_.stateHashes.push_back(digest_.runSample());
    }
  }
  seconds_ = {};
  return std::move(replay_);
}

}  // namespace game
