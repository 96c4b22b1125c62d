#include "verify/game_run_verifier.h"

#include "api/run_submission.h"
#include "app/robo_orchard_app.h"
#include "replay/course_id.h"
#include "replay/replay_format.h"
#include "replay/replay_player.h"
#include "ro/engine.h"
#include "ro/null/memory_store.h"
#include "ro/null/null_services.h"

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
    const game::ReplayRead read = game::parseReplay(text);
    if (!read.replay) {
      return Verdict::refused(
          read.line > 0 ? "line " + std::to_string(read.line) + ": " + read.problem : read.problem);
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
    game::RoboOrchardApp app(engine, read.replay->level);
    app.initContextAttributes();
    if (!app.launchFinished()) return Verdict::refused("the level did not start");
    ro::Stage& stage = engine.stage();
    player.start(stage);
    while (!player.finished() && !stage.ended()) stage.tick();

    // Reproduced only when the run, played again, kept the very replay it was played from:
    // the same end at the same tick with the same score.
    if (const auto mismatch = player.mismatch()) {
      return Verdict::refused("it does not play as it says: " + *mismatch);
    }
    const game::Replay& run = player.replay();
    return Verdict::verified({.level = run.level,
                              .score = run.score,
                              .cleared = run.cleared,
                              .courseId = game::courseIdText(run.course),
                              .ticks = run.ticks});
  }

 private:
  std::filesystem::path assets_;
  std::int64_t tickLimit_;
};

}  // namespace

std::unique_ptr<RunVerifier> makeGameRunVerifier(const std::filesystem::path& assets,
                                                 std::int64_t tickLimit) {
  return std::make_unique<GameRunVerifier>(assets, tickLimit);
}

}  // namespace server
