// A replay played back through the game's own code. It gives the stage the recorded input tick
// by tick (an ro::InputFeed), and it is the file shelf the replayed run keeps its replay on (in
// memory), so nothing reaches the player's own files and the replay the run keeps again is the
// proof: a replay is reproduced when the run, played from it, keeps the very same replay (in the
// replay's own format: a format 1 replay is compared without the state hashes it never had).
//
// The platform opens the level as `--level N` does, with the clock stopped at the replay's seed,
// a store in memory holding storedBeforeRun() and this player as its file shelf; then start().
// Being the engine's shelf, the player is made before the engine and outlives it, stage and all.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "replay/recording_level.h"
#include "replay/replay.h"
#include "ro/file_shelf.h"
#include "ro/input_feed.h"
#include "ro/stage.h"

namespace game {

class ReplayPlayer final : public ro::InputFeed, public ro::FileShelf {
 public:
  explicit ReplayPlayer(Replay replay);
  ReplayPlayer(const ReplayPlayer&) = delete;
  ReplayPlayer& operator=(const ReplayPlayer&) = delete;

  const Replay& replay() const { return replay_; }
  // The keys the level's set-up reads, with the values the recorded run read: by key, as the
  // stores in memory keep them (ro::ProgressValues), so that one can start out as a copy.
  std::map<std::string, int, std::less<>> storedBeforeRun() const;

  // The stage takes its input from the replay from its next tick on, the run's tick 1. The
  // level's scene must be on stage, set up in the current tick.
  void start(ro::Stage& stage);
  // No later tick can change the verdict: the run kept its replay (its first panel), left its
  // level, or has run its recorded ticks.
  bool finished() const;
  // The stage's next tick is one the recorded run had after coming back from the background. A
  // player that prints what the game does passes the application through the background and back
  // before it, as the recorded run went (the feed keeps the run itself as it was either way).
  bool backFromTheBackgroundNext() const;
  // Once finished: nothing when the run kept the replay it was played from; else what differs,
  // down to the first second whose state differs when the replay keeps state hashes.
  std::optional<std::string> mismatch() const;
  // The run as it was played again, read back from the replay it kept (in the current format,
  // state hashes and all), and the digest of its play (StateDigest::play); nothing until the run
  // kept its replay.
  const Replay* replayed() const;
  std::optional<std::uint64_t> replayedPlay() const { return keptPlay_; }

  ro::FedTick inputFor(std::int64_t tick) override;
  std::optional<std::string> read(std::string_view name, std::size_t maxBytes) override;
  void write(std::string_view name, std::string_view bytes) override;

 private:
  std::int64_t runTick() const;
  bool leftLevel() const;
  const RecordingLevel* recordingLevel() const;
  // "; its state first differs … in second N …" when the recorded hashes and `replayedHashes`
  // part somewhere; empty when they agree or the replay keeps none.
  std::string firstDifference(const std::vector<std::uint32_t>& replayedHashes) const;

  Replay replay_;
  std::string text_;  // the replay's one text, which the run must keep again
  std::string lastRunName_;
  ro::Stage* stage_ = nullptr;
  std::weak_ptr<ro::Scene> scene_;     // the level's scene the run plays in (the engine owns it)
  std::weak_ptr<ro::Node> levelNode_;  // its layer, the RecordingLevel
  std::int64_t startTick_ = 0;
  std::size_t next_ = 0;  // the first event not yet fed
  std::vector<ro::TouchEvent> tickTouches_;
  std::map<std::string, std::string, std::less<>> files_;
  std::optional<std::string> kept_;  // the replay the run kept at its first panel
  std::optional<std::uint64_t> keptPlay_;
  mutable std::optional<std::optional<Replay>> replayed_;  // kept_, read back when first asked
};

}  // namespace game
