// The run's replay, kept when its first panel is built: the moment its score is settled; what a
// cleared run keeps when it ends before its panel; and the state the replay hashes every tick.
#include "level/level_layer.h"
#include "level/level_tags.h"
#include "replay/fnv1a.h"
#include "replay/run_archive.h"

namespace game {

void LevelLayer::keepRunReplay(std::int64_t panelTick) {
  if (auto replay = recorder.finish(panelTick, score, cleared)) {
    keepRun(engine().files(), *replay);
  }
}

void LevelLayer::keepClearedRun() {
  if (!cleared) return;
  // The panel's tick as its timer would have reached it: the replay then ends where a replayed
  // run, given no more input, builds the same panel.
  const std::optional<std::int64_t> panelTick = tickDue("initClear");
  if (!panelTick) return;  // the panel is built already
  unschedule("initClear");
  keepBestScore();
  keepRunReplay(*panelTick);
}

// What the next ticks and the outcome depend on: the robot's flight, the score and what may still
// move, and where every piece of the course stands. Not the touch state: while the robot may
// move it shows in the flight of the same update, and once it may not, nothing reads it again.
// Not what only shows (marks, labels, effects, the background, the look the seed drew): a run
// that differs only there is the same play. Word by word, as it is made every tick.
std::uint64_t LevelLayer::playStateHash() const {
  Fnv1a h;
  if (const auto shooter = childByTag(level_node::kShooter)) h.wordOf(shooter->position().y);
  h.wordOf(riseSpeed);
  h.wordOf(fallSpeed);
  h.word(static_cast<std::uint32_t>(score));
  h.word((canShoot ? 1u : 0u) | (scrolling ? 2u : 0u) | (shooterMoving ? 4u : 0u) |
         (cleared ? 8u : 0u));
  for (const SpriteList* pieces : {&pipeHeads, &pipeBodies, &apples, &goldApples}) {
    h.word(static_cast<std::uint32_t>(pieces->size()));
    for (const SpritePtr& piece : *pieces) {
      const ro::Vec2 at = piece->position();
      h.wordOf(at.x);
      h.wordOf(at.y);
    }
  }
  return h.value();
}

}  // namespace game
