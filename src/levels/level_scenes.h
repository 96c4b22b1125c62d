// The ten level scene types. They share one level layer and differ only by their row of the
// level table.
#pragma once

#include "levels/level_table.h"
#include "ro/engine.h"
#include "ro/scene.h"

namespace game {

template <int Number>
struct LevelScene {
  static_assert(Number >= 1 && Number <= kLevelCount);
  static constexpr int kNumber = Number;
  // A new scene named after the type ("GameScene", "GameScene2" …) holding a set-up layer.
  static ro::ScenePtr createScene(ro::Engine& engine);
};

using GameScene = LevelScene<1>;
using GameScene2 = LevelScene<2>;
using GameScene3 = LevelScene<3>;
using GameScene4 = LevelScene<4>;
using GameScene5 = LevelScene<5>;
using GameScene6 = LevelScene<6>;
using GameScene7 = LevelScene<7>;
using GameScene8 = LevelScene<8>;
using GameScene9 = LevelScene<9>;
using GameScene10 = LevelScene<10>;

}  // namespace game
