// The benchmarks' window into the level layer (a friend of it, as the tests' inspector is in
// theirs): reads its lists and flags, and runs its own clear where play cannot reach it.
#pragma once

#include <cstddef>

#include "level/level_layer.h"

namespace game {

struct LevelLayerInspector {
  // The layer's own clear, exactly what runs one second after the gold apple is shot.
  static void clear(LevelLayer& l) { l.checkClear(0); }
  static bool scrolling(const LevelLayer& l) { return l.scrolling; }
  static bool cleared(const LevelLayer& l) { return l.cleared; }
  static bool shooterMoving(const LevelLayer& l) { return l.shooterMoving; }
  static std::size_t coursePieces(const LevelLayer& l) {
    return l.pipeHeads.size() + l.pipeBodies.size() + l.apples.size() + l.goldApples.size();
  }
  static std::size_t flakes(const LevelLayer& l) {
    return l.effectLayer ? l.effectLayer->children().size() : 0;
  }
};

}  // namespace game
