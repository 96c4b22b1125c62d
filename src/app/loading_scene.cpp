#include "app/loading_scene.h"

#include <array>
#include <string_view>
#include <vector>

#include "app/effects.h"
#include "app/screens.h"
#include "ro/action.h"
#include "ro/sprite.h"

namespace game {

namespace {

struct WarmUpEffect {
  std::string_view path;
  bool preload;  // at creation
  bool play;     // by loadSound, silently
};

// coin8 is only played and falling only preloaded; the rest are both, in this order.
constexpr std::array<WarmUpEffect, 10> kEffects = {{
    {"Sounds/coin9.wav", true, true},
    {"Sounds/coin8.wav", false, true},
    {"Sounds/power.wav", true, true},
    {"Sounds/sfx_exp_various3.wav", true, true},
    {"Sounds/sfx_sounds_damage1.wav", true, true},
    {"Sounds/Untitled.wav", true, true},
    {"Sounds/applause.wav", true, true},
    {"Sounds/sfx_menu_move4.wav", true, true},
    {"Sounds/swish-5.wav", true, true},
    {"Sounds/falling.wav", true, false},
}};

}  // namespace

ro::ScenePtr LoadingScene::createScene(ro::Engine& engine) {
  auto scene = ro::Scene::create(engine, "LoadingScene");
  auto layer = std::make_shared<LoadingScene>(engine);
  if (layer->init()) scene->addChild(layer);
  return scene;
}

ro::ScenePtr createLoadingScene(ro::Engine& engine) { return LoadingScene::createScene(engine); }

bool LoadingScene::init() {
  loadTitle();
  // Silent until ChangeScene, so the warm-up plays are not heard.
  engine().sound().setVolume(0.0f);
  scheduleOnce("loadSound", kWarmUpDelay, [this](float dt) { loadSound(dt); });
  scheduleOnce("ChangeScene", kShowSeconds, [this](float dt) { ChangeScene(dt); });
  for (const auto& effect : kEffects) {
    if (effect.preload) engine().sound().preload(effect.path);
  }
  return true;
}

void LoadingScene::loadTitle() {
  auto title = ro::Sprite::create(engine(), kTitleImage);
  title->setAnchor({0, 0});
  title->setPosition(0, 0);
  addChild(title, 0);

  std::vector<ro::ImageRef> frames;
  for (std::string_view path : kTitleFrames) frames.push_back(engine().images().get(path));
  title->runAction(ro::repeatForever(ro::animate(std::move(frames), kTitleFrameSeconds)));
}

// Playing each effect once at volume 0 gets the player to decode them before they are needed.
void LoadingScene::loadSound(float) {
  for (const auto& effect : kEffects) {
    if (effect.play) playEffect(engine().sound(), effect.path);
  }
}

void LoadingScene::ChangeScene(float) {
  engine().sound().setVolume(1.0f);
  engine().stage().replaceScene(createMenuScene(engine()), ro::TransitionKind::Fade, kFadeSeconds);
}

}  // namespace game
