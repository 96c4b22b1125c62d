/*
 * Feeds a recorded run's input back to the stage and judges whether the run ends the same way.
 * After start() ties run ticks to the stage's tick count, inputFor() hands out the events of each
 * tick while next_ moves forward through them. The game's writes land in files_, and the first one
 * under the level's last-run name, made while the level is still on stage, becomes kept_. That
 * copy stops the feed, settles finished() and is what mismatch() compares with text_.
 */
#include "replay/replay_player.h"

#include "levels/level_table.h"
#include "progress/keys.h"
#include "replay/replay_format.h"
#include "replay/run_archive.h"

namespace game {

namespace {
std::string endOf(const Replay& r) {
  return std::string(r.cleared ? "cleared" : "lost") + " with score " + std::to_string(r.score) +
         " at tick " + std::to_string(r.ticks);
}
}  // namespace

// replay_ is declared before text_ and lastRunName_, so it already holds the moved replay when the
// other two are made from it.
ReplayPlayer::ReplayPlayer(Replay replay)
    : replay_(std::move(replay)),
      text_(formatReplay(replay_)),
      lastRunName_(lastRunName(replay_.level)) {}

std::map<std::string, int, std::less<>> ReplayPlayer::storedBeforeRun() const {
  const LevelRecord* level = levelRecord(replay_.level);
  std::map<std::string, int, std::less<>> stored;
  stored[std::string(progress::kSound.name)] = replay_.sound;
  stored[std::string(progress::kTry.name)] = replay_.attempt;
  if (level) stored[std::string(level->bestScoreKey.name)] = replay_.best;
  return stored;
}

void ReplayPlayer::start(ro::Stage& stage) {
  stage_ = &stage;
  scene_ = stage.runningScene();
  // The current stage tick becomes run tick 0: started in stage tick 10, the feed gives the events
  // of run tick 1 in stage tick 11.
  startTick_ = stage.tickIndex();
  stage.playFeed(this);
}

std::int64_t ReplayPlayer::runTick() const {
  return stage_ != nullptr ? stage_->tickIndex() - startTick_ : 0;
}

bool ReplayPlayer::leftLevel() const {
  return stage_ != nullptr && stage_->runningScene() != scene_.lock();
}

bool ReplayPlayer::backFromTheBackgroundNext() const {
  if (stage_ == nullptr || kept_ || leftLevel()) return false;
  const std::int64_t next = runTick() + 1;
  // Looks ahead without moving next_, so that inputFor() still feeds these events. The search
  // relies on tick order and ends at the first event past the next tick.
  for (std::size_t i = next_; i < replay_.events.size() && replay_.events[i].tick <= next; ++i) {
    if (replay_.events[i].tick == next && replay_.events[i].kind == ReplayEvent::Kind::Resume) {
      return true;
    }
  }
  return false;
}

bool ReplayPlayer::finished() const {
  if (stage_ == nullptr) return false;
  return kept_ || leftLevel() || runTick() >= replay_.ticks;
}

std::optional<std::string> ReplayPlayer::mismatch() const {
  if (kept_) {
    // Equal text settles it; parsing is needed only to word the difference. Equal ticks, outcome
    // and score with unequal text are still a mismatch.
    if (*kept_ == text_) return std::nullopt;
    const ReplayRead replayed = parseReplay(*kept_);
    if (!replayed.replay) return "the replayed run kept a replay that does not read back";
    const Replay& again = *replayed.replay;
    if (again.ticks == replay_.ticks && again.cleared == replay_.cleared &&
        again.score == replay_.score) {
      return "replays to its recorded end (" + endOf(replay_) + ") with other touches";
    }
    return "does not replay to its recorded end: recorded " + endOf(replay_) + ", replayed " +
           endOf(again);
  }
  if (leftLevel()) {
    return "left its level at tick " + std::to_string(runTick()) + ", before its recorded end (" +
           endOf(replay_) + ")";
  }
  return "had not ended by its last tick (recorded " + endOf(replay_) + ")";
}

ro::FedTick ReplayPlayer::inputFor(std::int64_t tick) {
  const std::int64_t run = tick - startTick_;
  tickTouches_.clear();
  // Once the run has kept its replay or left its level, what is left of the recording belongs to
  // no run: the stage stands without input, whoever watches.
  if (kept_ || leftLevel()) return {};
  bool still = false;
  const auto& events = replay_.events;
  while (next_ < events.size() && events[next_].tick < run) ++next_;  // never asked: lost
  for (; next_ < events.size() && events[next_].tick == run; ++next_) {
    const ReplayEvent& e = events[next_];
    if (e.kind == ReplayEvent::Kind::Resume) {
      still = true;
    } else {
      tickTouches_.push_back(
          {e.kind == ReplayEvent::Kind::Down, ro::Touch{e.touchId, ro::Vec2{e.x, e.y}}});
    }
  }
  return {tickTouches_, still};
}

std::optional<std::string> ReplayPlayer::read(std::string_view name, std::size_t maxBytes) {
  const auto it = files_.find(name);
  // A file over maxBytes reads as if it were absent; it is not cut short.
  if (it == files_.end() || it->second.size() > maxBytes) return std::nullopt;
  return it->second;
}

void ReplayPlayer::write(std::string_view name, std::string_view bytes) {
  if (!ro::isShelfName(name)) return;
  files_[std::string(name)] = std::string(bytes);
  if (name == lastRunName_ && !kept_ && !leftLevel()) kept_ = std::string(bytes);
}

}  // namespace game
