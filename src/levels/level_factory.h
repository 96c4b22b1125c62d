// Opens a level's scene by its number (1 … 10), as the launcher, the level select, the
// next-level button and the `--level` option do.
#pragma once

#include "ro/engine.h"
#include "ro/scene.h"

namespace game {

// Null outside 1 … kLevelCount (levels/level_table.h).
ro::ScenePtr createLevelScene(ro::Engine& engine, int level);

}  // namespace game
