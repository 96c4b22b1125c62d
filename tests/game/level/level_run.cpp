/*
 * Turns a player's input into queued touches and lets engine ticks carry them into the level. A
 * press or release only joins the stage's queue, so it has no effect until the next tick; the
 * longer moves fix that order for tests that count ticks. The constructor takes the scene's first
 * child as the layer, and the sprite lookups go through it.
 */
#include "level_run.h"

#include "levels/level_factory.h"

namespace game::test {

LevelRun::LevelRun(int level, std::int64_t clockSeconds, const std::map<std::string, int>& stored) {
  platform.clock.seconds = clockSeconds;
  for (const auto& [key, value] : stored) platform.store.values[key] = value;
  scene_ = createLevelScene(engine(), level);
  layer_ = std::dynamic_pointer_cast<LevelLayer>(scene_->children().at(0));
  stage().runWithScene(scene_);
}

std::vector<std::shared_ptr<ro::Sprite>> LevelRun::sprites(const std::string& image) const {
  std::vector<std::shared_ptr<ro::Sprite>> out;
  for (const auto& child : layer_->children()) {
    auto sprite = std::dynamic_pointer_cast<ro::Sprite>(child);
    if (sprite && sprite->image() && sprite->image()->path == image) out.push_back(sprite);
  }
  return out;
}

int LevelRun::storeValue(const std::string& key) const {
  auto it = platform.store.values.find(key);
  return it == platform.store.values.end() ? 0 : it->second;
}

void LevelRun::tick(int n) { platform.ticks(n); }
void LevelRun::down(ro::Vec2 at) { stage().queueTouchBegan({0, at}); }
void LevelRun::up(ro::Vec2 at) { stage().queueTouchEnded({0, at}); }

void LevelRun::tap(ro::Vec2 at) {
  down(at);
  tick();
  up(at);
}

void LevelRun::startCourse() {
  tap(kPrompt);
  tick();
}

void LevelRun::holdAtTopThenFall(int releaseTick, int lastTick) {
  down(kPrompt);
  tick();
  while (tickIndex() < releaseTick - 1) tick();
  // Queued once tick releaseTick − 1 has run, so the game sees it in tick releaseTick.
  up(kPrompt);
  while (tickIndex() < lastTick) tick();
}

void LevelRun::centreAppleOnAim(ro::Sprite& sprite) const {
  const ro::Vec2 target = aim();
  sprite.setPosition(target);
  // Measures where the box's middle lands with the sprite on the target, then shifts back by that
  // offset: 3 too far right moves it 3 left.
  const ro::Vec2 middle = sprite.toWorld({10, 10.5f});
  sprite.setPosition(target.x - (middle.x - target.x), target.y - (middle.y - target.y));
}

bool shotTouches(ro::Vec2 aim, const ro::Rect& box) {
  return ro::Rect{aim.x - 0.5f, aim.y - 0.5f, aim.x + 0.5f, aim.y + 0.5f}.intersects(box);
}

}  // namespace game::test
