#include "verify/game_run_verifier.h"

#include "api/run_submission.h"
#include "app/asset_check.h"
#include "app/asset_manifest.h"
#include "app/robo_orchard_app.h"
#include "replay/course_id.h"
#include "replay/replay_format.h"
#include "replay/replay_player.h"
#include "ro/engine.h"
#include "ro/null/memory_store.h"
#include "ro/null/null_services.h"
#include "verify/play_identity.h"

namespace server {

// The API must take every replay the game can write.
static_assert(kMaxReplayBytes >= game::kMaxReplayBytes);

namespace {

class GameRunVerifier final : public RunVerifier {
 public:
  GameRunVerifier(std::filesystem::path assets, std::int64_t tickLimit)
      : assets_(std::move(assets)), tickLimit_(tickLimit) {}

  Verdict verify(std::string_view text) override {
    // The parser refuses what is not this game's replay, a level it does not have, and a run
    // made on another version of that level's course.
    // A newer format, or other rules, is not proven false: this server cannot tell.
    const game::ReplayRead read = game::parseReplay(text);
    if (!read.replay) {
      std::string reason =
          read.line > 0 ? "line " + std::to_string(read.line) + ": " + read.problem : read.problem;
      return read.unsupported ? Verdict::unsupported(std::move(reason))
                              : Verdict::refused(std::move(reason));
    }
    if (read.replay->ticks > tickLimit_) {
      return Verdict::refused("it runs " + std::to_string(read.replay->ticks) +
                              " ticks, past the limit of " + std::to_string(tickLimit_));
    }

    // The level opens as `--level N` opens it, the clock at the run's seed, the store holding
    // what the run's set-up read, and the replay player as its input and its only file shelf.
    game::ReplayPlayer player(*read.replay);
    ro::null::NullServices quiet(read.replay->seed);
    ro::null::MemoryStore store;
    store.values = player.storedBeforeRun();
    ro::Engine engine(assets_, ro::Services{quiet.sound, store, quiet.bridge, quiet.clock,
                                            quiet.log, quiet.text, quiet.display, &player});
    // An image gone from under the server would make a genuine run play otherwise (its sprites
    // would have no size): that is no verdict on the run.
    std::string unreadable;
    engine.images().tellUnreadable([&unreadable](std::string_view line) {
      if (unreadable.empty()) unreadable = line;
    });
    game::RoboOrchardApp app(engine, read.replay->level);
    app.initContextAttributes();
    if (!app.launchFinished()) return Verdict::unavailable("the game did not start on the server");
    ro::Stage& stage = engine.stage();
    player.start(stage);
    while (!player.finished() && !stage.ended()) stage.tick();
    if (!unreadable.empty()) {
      return Verdict::unavailable("the server's game files are damaged: " + unreadable);
    }

    // Reproduced only when the run, played again, kept the very replay it was played from:
    // the same end at the same tick with the same score, through the same states.
    if (const auto mismatch = player.mismatch()) {
      return Verdict::refused("it does not play as it says: " + *mismatch);
    }
    const auto play = player.replayedPlay();
    if (!play) return Verdict::unavailable("the verifier did not see the level's play");
    const game::Replay& run = player.replay();
    return Verdict::verified({.level = run.level,
                              .score = run.score,
                              .cleared = run.cleared,
                              .courseId = game::courseIdText(run.course),
                              .ticks = run.ticks,
                              .play = playIdentity(run, *play)});
  }

 private:
  std::filesystem::path assets_;
  std::int64_t tickLimit_;
};

}  // namespace

std::optional<std::string> gameFilesProblem(const std::filesystem::path& assets) {
  return game::checkAssets(game::assetManifest(), assets);
}

std::unique_ptr<RunVerifier> makeGameRunVerifier(const std::filesystem::path& assets,
                                                 std::int64_t tickLimit) {
  return std::make_unique<GameRunVerifier>(assets, tickLimit);
}

}  // namespace server
