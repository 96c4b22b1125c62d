#include "menus/menu_scene.h"

#include "app/effects.h"
#include "app/screens.h"
#include "app/settings.h"
#include "ro/action.h"
#include "ro/sprite.h"

namespace game {

namespace {
constexpr std::uint8_t kFull = 255;
constexpr std::uint8_t kDimmed = 77;
constexpr float kCanvasWidth = 800;
}  // namespace

MenuScene::MenuScene(ro::Engine& engine) : ro::Layer(engine), saved(engine.store()) {}

ro::ScenePtr MenuScene::createScene(ro::Engine& engine) {
  auto scene = ro::Scene::create(engine, "MenuScene");
  auto layer = std::make_shared<MenuScene>(engine);
  if (layer->init()) scene->addChild(layer);
  return scene;
}

ro::ScenePtr createMenuScene(ro::Engine& engine) { return MenuScene::createScene(engine); }

bool MenuScene::init() {
  addKeyListener({[this](ro::Key key) { onKeyReleased(key); }});
  touchListener = {[this](const ro::Touch& t) { return onTouchBegan(t); }, nullptr};
  addTouchListener(touchListener);

  initBG();
  initUI();

  soundSetting = saved.read(progress::kSound);
  musicSetting = saved.read(progress::kMusic);

  scheduleUpdate([this](float dt) { update(dt); });

  engine().sound().stopAllMusic();
  musicStopped = true;
  scheduleOnce("startMusic", kStartMusicDelay, [this](float dt) { startMusic(dt); });

  if (!engine().bridge().isSignedIn()) engine().bridge().signIn();
  firstRun();
  engine().bridge().hideBanner();
  saved.write(progress::kTry, 0);
  topTotal = saved.read(progress::kTopTotal);
  return true;
}

void MenuScene::initBG() {
  // Two copies side by side scroll one canvas width left and jump back together: no seam.
  auto a = ro::Sprite::create(engine(), "menu/bg2.png");
  a->setAnchor({0, 0});
  a->setPosition(0, 0);
  addChild(a, 0);
  a->runAction(ro::repeatForever(
      ro::sequence({ro::moveTo(kScrollSeconds, {-kCanvasWidth, 0}), ro::moveTo(0, {0, 0})})));

  auto b = ro::Sprite::create(engine(), "menu/bg2.png");
  b->setAnchor({0, 0});
  b->setPosition(kCanvasWidth, 0);
  addChild(b, 0);
  b->runAction(ro::repeatForever(
      ro::sequence({ro::moveTo(kScrollSeconds, {0, 0}), ro::moveTo(0, {kCanvasWidth, 0})})));

  auto tutor = ro::Sprite::create(engine(), "menu/tutor.png");
  tutor->setAnchor({0, 0});
  tutor->setPosition(0, 0);
  addChild(tutor, 0);
}

void MenuScene::initUI() {
  struct Button {
    const char* image;
    ro::Vec2 position;
    int tag;
  };
  static constexpr Button kButtons[] = {
      {"menu/rank.png", {455, 115}, kRankTag},
      {"menu/start.png", {350, 115}, kStartTag},
      {"menu/sound.png", {40, 449}, kSoundTag},
      {"menu/music.png", {100, 449}, kMusicTag},
  };
  for (const auto& button : kButtons) {
    auto sprite = ro::Sprite::create(engine(), button.image);
    sprite->setPosition(button.position);
    sprite->setTag(button.tag);
    // The keyboard and gamepad start on the start button.
    sprite->setButtonMark(button.tag == kStartTag ? ro::ButtonMark::DefaultButton
                                                  : ro::ButtonMark::Button);
    // No music is played; the button is kept, hidden and answering nothing, for when there is.
    if (button.tag == kMusicTag) {
      sprite->setVisible(false);
      sprite->setButtonMark(ro::ButtonMark::None);
    }
    addChild(sprite, 0);
  }
}

// The store follows the setting every frame; it does no I/O while the value is unchanged.
void MenuScene::update(float) {
  const ro::NodePtr button = childByTag(kSoundTag);
  if (!button) return;
  if (soundSetting == 0) {
    button->setOpacity(kFull);
    saved.write(progress::kSound, 0);
  } else if (soundSetting == 1) {
    button->setOpacity(kDimmed);
    saved.write(progress::kSound, 1);
  }
  // A stored value above 1 keeps effects off and is left as it is until the first toggle.
}

// The game has no music. This would stop streamed audio for a player with MUSIC on, but set-up
// has already stopped it and set the flag, which nothing clears, so it never acts. Kept until
// it is settled what the music button should do.
void MenuScene::startMusic(float) {
  if (musicSetting == 1 && !musicStopped) engine().sound().stopAllMusic();
}

void MenuScene::firstRun() {
  if (saved.read(progress::kNew) != 0) return;
  saved.write(progress::kHighScore, 0);
  saved.write(progress::kHighScore2, 0);
  saved.write(progress::kNew, 1);
}

bool MenuScene::touched(int tag, ro::Vec2 at) const {
  const ro::NodePtr node = childByTag(tag);
  return node && node->boundingBox().contains(at);
}

// Every check runs for every touch, even after the start button has begun the scene change.
bool MenuScene::onTouchBegan(const ro::Touch& touch) {
  const ro::Vec2 at = touch.location;
  engine().log("x..%f", static_cast<double>(at.x));
  engine().log("y..%f", static_cast<double>(at.y));

  if (touched(kStartTag, at)) {
    engine().stage().replaceScene(createLevelSelectScene(engine()), ro::TransitionKind::Fade,
                                  kToLevelSelectFade);
    if (soundSetting == 0) playEffect(engine().sound(), "Sounds/sfx_menu_move4.wav");
    childByTag(kStartTag)->setOpacity(kDimmed);
  }

  if (touched(kSoundTag, at)) {
    // Any value of 1 or more wraps to 0 (on); written this way so a huge stored value cannot
    // overflow.
    soundSetting = soundSetting >= 1 ? 0 : soundSetting + 1;
    // Heard as effects go off, and the one sound that ignores the setting.
    if (soundSetting == 1) playEffect(engine().sound(), "Sounds/slide.wav");
  }

  // The music button's area (kMusicTag) does nothing.

  if (touched(kRankTag, at)) {
    if (soundSetting == 0) playEffect(engine().sound(), "Sounds/sfx_menu_move4.wav");
    engine().bridge().submitScore(settings::leaderboardId(engine()), topTotal);
    engine().bridge().showLeaderboards();
  }
  return true;
}

void MenuScene::onKeyReleased(ro::Key key) {
  if (ro::isBackKey(key)) engine().stage().end();
}

}  // namespace game
