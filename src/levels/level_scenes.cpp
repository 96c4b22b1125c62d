/*
 * Turns a level number into a scene: the number picks a factory from a table, and that factory
 * passes its own row of the level table to the shared level layer.
 */
#include "levels/level_scenes.h"

#include <iterator>

#include "level/level_layer.h"
#include "levels/level_factory.h"
#include "levels/level_table.h"

namespace game {

template <int Number>
ro::ScenePtr LevelScene<Number>::createScene(ro::Engine& engine) {
  // The dereference relies on the assertion in LevelScene that Number lies in 1 … kLevelCount,
  // where levelRecord is never null.
  return LevelLayer::createScene(engine, *levelRecord(Number));
}

// createScene is defined in this source file, so other files can link only to the instantiations
// listed here.
template struct LevelScene<1>;
template struct LevelScene<2>;
template struct LevelScene<3>;
template struct LevelScene<4>;
template struct LevelScene<5>;
template struct LevelScene<6>;
template struct LevelScene<7>;
template struct LevelScene<8>;
template struct LevelScene<9>;
template struct LevelScene<10>;

ro::ScenePtr createLevelScene(ro::Engine& engine, int level) {
  using Factory = ro::ScenePtr (*)(ro::Engine&);
  static constexpr Factory kFactories[] = {
      GameScene::createScene,   GameScene2::createScene, GameScene3::createScene,
      GameScene4::createScene,  GameScene5::createScene, GameScene6::createScene,
      GameScene7::createScene,  GameScene8::createScene, GameScene9::createScene,
      GameScene10::createScene,
  };
  static_assert(std::size(kFactories) == kLevelCount, "one scene type for every level");
  // Must come before the lookup, since level - 1 indexes the table directly.
  if (level < 1 || level > kLevelCount) return nullptr;
  return kFactories[level - 1](engine);
}

}  // namespace game
