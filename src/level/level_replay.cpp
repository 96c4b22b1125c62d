// The run's replay, kept when its first panel is built: the moment its score is settled; and
// what a cleared run keeps when it ends before its panel.
#include "level/level_layer.h"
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

}  // namespace game
