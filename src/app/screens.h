// Factories of the front-end screens, for the code that moves between them.
#pragma once

#include "ro/engine.h"
#include "ro/scene.h"

namespace game {

ro::ScenePtr createLoadingScene(ro::Engine& engine);      // LoadingScene
ro::ScenePtr createStartScene(ro::Engine& engine);        // startScene, the launcher
ro::ScenePtr createMenuScene(ro::Engine& engine);         // MenuScene
ro::ScenePtr createLevelSelectScene(ro::Engine& engine);  // Level1Scene

}  // namespace game
