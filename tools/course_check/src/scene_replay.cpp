/*
 * Plays a touch script through the game on a quiet platform and collects what the run left behind.
 * The script is parsed before anything is launched; the loop then queues each touch just ahead of
 * its tick. Results come from the stored keys, the score label and the kept files, so they are
 * read while the platform still lives.
 */
#include "course_check/scene_replay.h"

#include <cstdlib>

#include "app/robo_orchard_app.h"
#include "course_check/quiet_platform.h"
#include "course_check/schedule.h"
#include "level/level_tags.h"
#include "levels/level_table.h"
#include "replay/run_archive.h"
#include "ro/label.h"
#include "ro/sprite.h"

namespace course_check {

namespace {

// Takes the running scene's first child as the level layer. Null when there is no scene or it is
// empty; the callers' casts pass that null on and leave their outcome field alone.
ro::NodePtr levelLayerChild(ro::Engine& engine, int tag) {
  const ro::ScenePtr& scene = engine.stage().runningScene();
  if (!scene || scene->children().empty()) return nullptr;
  return scene->children().front()->childByTag(tag);
}

}  // namespace

SceneOutcome replayInScene(std::string_view script, int level, const std::filesystem::path& assets,
                           std::int64_t clockSeconds) {
  SceneOutcome outcome;
  const std::optional<ScriptPlay> play = readScript(script, &outcome.problem);
  if (!play) return outcome;

  QuietPlatform platform(assets, clockSeconds);
  ro::Engine& engine = platform.engine();
  game::RoboOrchardApp app(engine, level);
  app.initContextAttributes();
  if (!app.launchFinished()) {
    outcome.problem = "the application did not start";
    return outcome;
  }
  if (const auto bg = std::dynamic_pointer_cast<ro::Sprite>(
          levelLayerChild(engine, game::level_node::kFirstBackground))) {
    outcome.background = bg->image()->path;
  }

  ro::Stage& stage = engine.stage();
  auto next = play->touches.begin();
  // Ticks count from 1, as the script's touches do.
  for (std::int64_t t = 1; t <= play->ticks && !stage.ended(); ++t) {
    // The cursor only moves forward, so touches must come in tick order. Those sharing a tick are
    // queued in script order, and one due after the last tick is not sent: with 10 ticks, a touch
    // for tick 11 stays behind.
    for (; next != play->touches.end() && next->tick == t; ++next) {
      const ro::Touch touch{0, kTouchPoint};
      if (next->down) {
        stage.queueTouchBegan(touch);
      } else {
        stage.queueTouchEnded(touch);
      }
    }
    stage.tick();
  }

  const game::LevelRecord& record = *game::levelRecord(level);
  const std::string clearKey(record.clearKey.name);
  outcome.cleared = platform.stored(clearKey) == 1;
  // The tick of the key's latest write, not necessarily its first.
  outcome.clearTick = platform.tickWritten(clearKey);
  outcome.bestScore = platform.stored(std::string(record.bestScoreKey.name));
  if (const auto label = std::dynamic_pointer_cast<ro::Label>(
          levelLayerChild(engine, game::level_node::kScoreLabel))) {
    outcome.score = std::atoi(label->text().c_str());
  }
  outcome.replay = platform.kept(game::lastRunName(level)).value_or("");
  return outcome;
}

}  // namespace course_check
