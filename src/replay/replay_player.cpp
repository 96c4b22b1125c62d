/*
 * Plays a recorded run through the running game and judges whether the game makes the same run of
 * it. Control starts at start(), which notes the scene, the level node and the tick, then becomes
 * the stage's input feed; inputFor() hands out the recorded events tick by tick. The replay the
 * run writes comes back through write(), and the first one lands in kept_, which stops the input
 * and settles the verdict. mismatch() then compares texts first and looks for the cause only when
 * they differ.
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

// Touches and state hashes are left out on purpose, so that mismatch() can tell a run that ended
// alike by another way from one that ended otherwise.
bool sameEnd(const Replay& a, const Replay& b) {
  return a.ticks == b.ticks && a.cleared == b.cleared && a.score == b.score;
}

// The replayed run as the recorded one's format holds it: format 1 kept no state hashes, and a
// run closed before its panel kept those of the seconds it played through alone.
Replay inFormatOf(Replay run, const Replay& recorded) {
  if (recorded.format < 2) {
    run.format = recorded.format;
    run.stateHashes.clear();
  } else if (run.stateHashes.size() > recorded.stateHashes.size()) {
    // Hashes are only ever cut, never added: 14 against a recorded 13 become 13, while 12 stay 12
    // and still count as a difference.
    run.stateHashes.resize(recorded.stateHashes.size());
  }
  return run;
}
}  // namespace

// The argument is moved from first, so the later members read replay_, which must stay declared
// ahead of them.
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
  const ro::ScenePtr scene = stage.runningScene();
  scene_ = scene;
  // Only direct children of the scene are searched. If none matches, levelNode_ stays empty and
  // the verdict does without the recorder's hashes.
  if (scene) {
    for (const auto& child : scene->children()) {
      if (dynamic_cast<const RecordingLevel*>(child.get())) {
        levelNode_ = child;
        break;
      }
    }
  }
  // The current tick becomes run tick 0: started in stage tick 5, the run has its tick 1 in stage
  // tick 6.
  startTick_ = stage.tickIndex();
  stage.playFeed(this);
}

// The pointer does not keep the node alive; use it at once and do not store it.
const RecordingLevel* ReplayPlayer::recordingLevel() const {
  const auto node = levelNode_.lock();
  return node ? dynamic_cast<const RecordingLevel*>(node.get()) : nullptr;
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
  // Looks ahead on a copy of next_, so inputFor() still finds these events. Stopping at the first
  // later tick relies on events being in tick order.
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

const Replay* ReplayPlayer::replayed() const {
  if (!kept_) return nullptr;
  // The outer optional says whether parsing was tried, the inner whether it worked, so a text that
  // fails is not parsed again.
  if (!replayed_) replayed_ = parseReplay(*kept_).replay;
  return *replayed_ ? &**replayed_ : nullptr;
}

std::string ReplayPlayer::firstDifference(const std::vector<std::uint32_t>& again) const {
  const std::vector<std::uint32_t>& recorded = replay_.stateHashes;
  if (replay_.format < 2) return {};
  std::size_t i = 0;
  while (i < recorded.size() && i < again.size() && recorded[i] == again[i]) ++i;
  // When one list is just the start of the other, i is the shorter length, and the first second
  // that only one of them has is named.
  if (i == recorded.size() && i == again.size()) return {};
  const std::int64_t second = static_cast<std::int64_t>(i) + 1;
  return "; its state first differs from the recording in second " + std::to_string(second) +
         " (run ticks " + std::to_string((second - 1) * kTicksPerStateHash + 1) + " to " +
         std::to_string(second * kTicksPerStateHash) + ")";
}

std::optional<std::string> ReplayPlayer::mismatch() const {
  // A kept replay is judged before leftLevel(), because a run may well leave its level after
  // keeping it.
  if (kept_) {
    if (*kept_ == text_) return std::nullopt;
    const Replay* run = replayed();
    if (!run) return "the replayed run kept a replay that does not read back";
    const Replay again = inFormatOf(*run, replay_);
    if (formatReplay(again) == text_) return std::nullopt;
    const std::string where = firstDifference(again.stateHashes);
    if (sameEnd(again, replay_)) {
      return "replays to its recorded end (" + endOf(replay_) + ") " +
             (again.events != replay_.events ? "with other touches" : "through other states") +
             where;
    }
    return "does not replay to its recorded end: recorded " + endOf(replay_) + ", replayed " +
           endOf(again) + where;
  }
  if (leftLevel()) {
    return "left its level at tick " + std::to_string(runTick()) + ", before its recorded end (" +
           endOf(replay_) + ")";
  }
  const RecordingLevel* recording = recordingLevel();
  return "had not ended by its last tick (recorded " + endOf(replay_) + ")" +
         (recording ? firstDifference(recording->runRecorder().stateHashesSoFar()) : "");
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
  // Touches keep their recorded order, while a Resume only sets the flag: an event `415 resume`
  // alone gives run tick 415 no touches and still = true.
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
  // A file over the limit reads as absent, not cut short.
  if (it == files_.end() || it->second.size() > maxBytes) return std::nullopt;
  return it->second;
}

void ReplayPlayer::write(std::string_view name, std::string_view bytes) {
  if (!ro::isShelfName(name)) return;
  files_[std::string(name)] = std::string(bytes);
  // Later writes still reach files_, but only the first one made while the level's scene is
  // running counts as the run's replay.
  if (name == lastRunName_ && !kept_ && !leftLevel()) {
    kept_ = std::string(bytes);
    if (const RecordingLevel* recording = recordingLevel()) {
      // Copied now, since the level node may be gone by the time replayedPlay() is asked.
      keptPlay_ = recording->runRecorder().digest().play();
    }
  }
}

}  // namespace game
