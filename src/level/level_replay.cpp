// The run's replay, kept when its first panel is built: the moment its score is settled.
#include "level/level_layer.h"
#include "replay/run_archive.h"

namespace game {

void LevelLayer::keepRunReplay() {
  if (auto replay = recorder.finish(engine().stage().tickIndex(), score, cleared)) {
    keepRun(engine().files(), *replay);
  }
}

}  // namespace game
