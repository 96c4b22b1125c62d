// The aim point and crosshair, the hit flashes, the clear's shine shower, and the sound rule.
#include <cstdlib>

#include "level/level_actions.h"
#include "level/level_layer.h"
#include "level/level_tags.h"
#include "ro/action.h"
#include "ro/sprite.h"

namespace game {

namespace {
// Narrowed once, after the offset is applied in double.
float offset(float v, double by) { return static_cast<float>(static_cast<double>(v) + by); }

// The flash takes itself away after 0.2 s, so the caller keeps no handle to it. Its z of 5 is
// lower than the shooter's 10.
void hitFlash(LevelLayer& layer, ro::Engine& engine, ro::Vec2 at, float scale) {
  auto flash = ro::Sprite::create(engine, "hit.png");
  flash->setPosition(at);
  flash->setScale(scale);
  layer.addChild(flash, 5);
  flash->runAction(ro::sequence({ro::delay(0.2), ro::removeSelf()}));
}
}  // namespace

// The stored setting reads the other way round from a flag: 0 plays, any other value is silent.
void LevelLayer::playEffect(std::string_view path) {
  if (soundSetting == 0) engine().sound().play(path, false, 1.0f, 0.0f, 1.0f);
}

// Needs the shooter to be on the layer already, because its place is copied from there. The aim
// point in turn must be added before targetCenter2 runs, which looks it up by tag.
void LevelLayer::targetCenter() {
  const auto shooter = childByTag(level_node::kShooter);
  auto aim = ro::Sprite::create(engine(), "pixel.png");
  if (shooter) aim->setPosition(shooter->position());
  aim->setColor({0, 0, 0});
  aim->setVisible(false);
  addChild(aim, 11, level_node::kAimPoint);
  targetCenter2();
}

void LevelLayer::targetCenter2() {
  const auto aim = childByTag(level_node::kAimPoint);
  if (!aim) return;
  const ro::Vec2 a = aim->position();
  auto crosshair = ro::Sprite::create(engine(), "ball3.png");
  // This placement holds until moveShooter next runs; from then on the crosshair sits at -0.5,
  // +0.4 from the aim point.
  crosshair->setPosition(offset(a.x, -0.1), offset(a.y, 0.1));
  crosshair->setColor({0, 0, 0});
  crosshair->setOpacity(255);
  addChild(crosshair, 11, level_node::kCrosshair);
}

void LevelLayer::initHit() {
  if (const auto shooter = childByTag(level_node::kShooter))
    hitFlash(*this, engine(), shooter->position(), 0.5f);
}

void LevelLayer::initHit2() {
  if (const auto shooter = childByTag(level_node::kShooter)) {
    const ro::Vec2 p = shooter->position();
    hitFlash(*this, engine(), {p.x - 15, p.y}, 0.7f);
  }
}

void LevelLayer::initSnow(float) {
  const auto ball = childByTag(level_node::kClearBall);
  if (!ball || !effectLayer) return;
  // x falls in 1 to 800 and kind in 0 to 3, the valid indexes of kScales. Both draws advance the
  // sequence seeded in initGamedata, so their order matters for repeating a run.
  const long x = lrand48() % 800 + 1;
  const long kind = lrand48() % 4;
  static constexpr float kScales[] = {0.3f, 0.4f, 0.5f, 0.7f};

  auto flake = ro::Sprite::create(engine(), "menu/clear/shine/1/a_0.png");
  flake->setPosition(static_cast<float>(x), 480);
  flake->setScale(kScales[kind]);
  effectLayer->addChild(flake, 1500);
  flake->runAction(
      ro::repeatForever(ro::animate(frameImages(engine(), "menu/clear/shine/1/a_%d.png", 2), 0.1)));
  // The target is the ball's position at this moment. The ball keeps sweeping, so flakes made at
  // different times head for different points.
  flake->runAction(ro::sequence({ro::moveTo(7.0, ball->position()), ro::removeSelf()}));
  flake->runAction(ro::rotateTo(7.0, 720));
}

}  // namespace game
