#include "app/start_scene.h"

#include "app/screens.h"
#include "levels/level_factory.h"
#include "progress/progress.h"

namespace game {

ro::ScenePtr startScene::createScene(ro::Engine& engine) {
  auto scene = ro::Scene::create(engine, "startScene");
  auto layer = std::make_shared<startScene>(engine);
  if (layer->init()) scene->addChild(layer);
  return scene;
}

ro::ScenePtr createStartScene(ro::Engine& engine) { return startScene::createScene(engine); }

bool startScene::init() {
  gameLevel = Progress(engine().store()).read(progress::kGameLevel);
  scheduleOnce("initGo", kGoDelay, [this](float dt) { initGo(dt); });
  engine().bridge().hideBanner();
  return true;
}

void startScene::initGo(float) {
  // Every level scene stores its own number when created, so only a damaged or hand-edited
  // store gets here with something outside 1 … 10. The empty launcher answers no key, so it
  // must not stay: the player is taken to the level select to choose a level.
  ro::ScenePtr next = createLevelScene(engine(), gameLevel);
  if (!next) next = createLevelSelectScene(engine());
  engine().stage().replaceScene(std::move(next), ro::TransitionKind::Fade, kFadeSeconds);
}

}  // namespace game
