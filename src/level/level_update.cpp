// The per-frame update: the robot's flight, the course's scroll, pieces leaving at the left and
// apples reaching the robot. Everything here counts in frames and ignores the elapsed time.
#include "level/level_layer.h"
#include "level/level_tags.h"
#include "level/shooter_flight.h"
#include "ro/sprite.h"

namespace game {

void LevelLayer::update(float dt) {
  // The update counts frames, but the timers count time: a tick without any is part of the run.
  if (dt == 0) recorder.noElapsedTime(engine().stage().tickIndex());
  moveShooter();
  scrollCourse();

  if (const auto leftZone = childByTag(level_node::kLeftCheckZone)) {
    const ro::Rect zone = leftZone->boundingBox();
    removeOneAtZone(pipeHeads, zone, &LevelLayer::resetDefaultPipeHead);
    removeOneAtZone(pipeBodies, zone, &LevelLayer::resetDefaultPipeBody);
  }
  checkApplesAtZones(apples, 0, &LevelLayer::resetApple);
  checkApplesAtZones(goldApples, 1, &LevelLayer::goldresetApple);

  if (gameOver) {
    startGameOver(true);
    gameOver = false;
  }
  if (appleMissed) {
    startGameOver(false);
    appleMissed = false;
  }
  // A shot is the only way left to change the outcome: without one, it is settled.
  recorder.tickState(engine().stage().tickIndex(), playStateHash(), !canShoot);
}

void LevelLayer::moveShooter() {
  const auto shooter = childByTag(level_node::kShooter);
  if (!shooter) return;
  const ro::Vec2 p = shooter->position();
  const ShooterFlight next = flyOneFrame({p.y, riseSpeed, fallSpeed}, touchState, shooterMoving);
  riseSpeed = next.riseSpeed;
  fallSpeed = next.fallSpeed;
  if (next.y != p.y) shooter->setPosition(p.x, next.y);

  const auto aim = childByTag(level_node::kAimPoint);
  if (!aim) return;
  aim->setPosition(shooter->position());
  if (const auto crosshair = childByTag(level_node::kCrosshair)) {
    const ro::Vec2 a = aim->position();
    crosshair->setPosition(a.x - 0.5f, static_cast<float>(static_cast<double>(a.y) + 0.4));
  }
}

void LevelLayer::scrollCourse() {
  if (scrolling) {
    for (const SpriteList* list : {&pipeHeads, &pipeBodies, &marks, &apples, &goldApples}) {
      for (const SpritePtr& sprite : *list) {
        const ro::Vec2 p = sprite->position();
        sprite->setPosition(p.x - scrollSpeed, p.y);
      }
    }
    return;
  }
  // The run is over: nothing more may start, and the background stands still.
  unschedule("defaultPipe");
  if (const auto first = childByTag(level_node::kFirstBackground))
    first->stopActionByTag(level_action::kFirstBackgroundScroll);
  if (const auto second = childByTag(level_node::kSecondBackground))
    second->stopActionByTag(level_action::kSecondBackgroundScroll);
}

// One piece per list per frame: the last one in list order that touches the zone.
void LevelLayer::removeOneAtZone(const SpriteList& list, const ro::Rect& zone,
                                 void (LevelLayer::*remover)(const SpritePtr&)) {
  SpritePtr candidate;
  for (const SpritePtr& sprite : list) {
    if (sprite->boundingBox().intersects(zone)) candidate = sprite;
  }
  if (candidate) (this->*remover)(candidate);
}

void LevelLayer::checkApplesAtZones(const SpriteList& list, int kind,
                                    void (LevelLayer::*remover)(const SpritePtr&)) {
  const auto leftZone = childByTag(level_node::kLeftCheckZone);
  const auto shooterZone = childByTag(level_node::kShooterCheckZone);
  SpritePtr candidate;
  for (const SpritePtr& sprite : list) {
    const ro::Rect box = sprite->boundingBox();
    const bool atLeft = leftZone && box.intersects(leftZone->boundingBox());
    const bool atShooter = shooterZone && box.intersects(shooterZone->boundingBox());
    if (atLeft || atShooter) candidate = sprite;
  }
  if (!candidate) return;
  checkAppleEffect(candidate->position(), kind);
  (this->*remover)(candidate);
  scrolling = false;
  appleMissed = true;
  canShoot = false;
  shooterMoving = false;
}

void LevelLayer::startGameOver(bool withAlert) {
  // A second request while the first is pending changes nothing: one panel, 1.0 s after the
  // first loss.
  scheduleOnce("initGameOver", 1.0, [this](float dt) { initGameOver(dt); });
  if (withAlert) allert();
  if (const auto shooter = childByTag(level_node::kShooter)) {
    auto marker = ro::Sprite::create(engine(), "ong.png");
    marker->setPosition(shooter->position());
    marker->setVisible(true);
    addChild(marker, 77);
  }
  engine().bridge().showBanner();
}

}  // namespace game
