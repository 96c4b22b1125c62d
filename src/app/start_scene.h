// The launcher: an empty screen that reopens the level created last (`GAMELEVEL`), used by
// the retry button of the game-over panel. A stored number that names no level opens the
// level select instead.
#pragma once

#include "ro/engine.h"
#include "ro/scene.h"

namespace game {

// Lower-case by its traces and dumps, which name the screen by its type.
class startScene : public ro::Layer {
 public:
  explicit startScene(ro::Engine& engine) : ro::Layer(engine) {}

  // A scene named "startScene" holding one set-up launcher layer.
  static ro::ScenePtr createScene(ro::Engine& engine);

  static constexpr double kGoDelay = 1.1;
  static constexpr double kFadeSeconds = 0.1;

  int level() const { return gameLevel; }

 private:
  bool init();
  void initGo(float dt);

  int gameLevel = 0;
};

}  // namespace game
