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
  // Every level scene stores its own number when created, so only a damaged store gets here
  // with something outside 1 … 10; then nothing opens and the empty launcher stays.
  ro::ScenePtr level = createLevelScene(engine(), gameLevel);
  if (!level) return;
  engine().stage().replaceScene(std::move(level), ro::TransitionKind::Fade, kFadeSeconds);
}

}  // namespace game
