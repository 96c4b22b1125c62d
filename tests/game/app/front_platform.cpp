/*
 * Turns a running stage into a list of text lines that a test can query by tick. Stage callbacks
 * append the lines, step() notes their running total around each tick, and tickOf() searches those
 * totals. The input methods queue an event and then step, so its tick has run when they return.
 */
#include "front_platform.h"

#include <algorithm>
#include <cstdio>

namespace game::test {

FrontPlatform::FrontPlatform() {
  // The callbacks capture this, so the object must stay at one address while the stage can call
  // them.
  stage().onSceneChange = [this](const ro::Scene& scene, ro::TransitionKind kind, double s) {
    char line[128];
    std::snprintf(line, sizeof line, "scene %s %s %.1f", scene.name().c_str(),
                  ro::transitionName(kind), s);
    rec.add(line);
  };
  stage().onEnd = [this] { rec.add("quit"); };
}

std::optional<int> FrontPlatform::stored(std::string_view key) const {
  auto it = store.values.find(key);
  if (it == store.values.end()) return std::nullopt;
  return it->second;
}

void FrontPlatform::step(int n) {
  for (int i = 0; i < n; ++i) {
    markTick();  // lines of start-up and of the test's own calls belong to the tick before
    ticks(1);
    markTick();
  }
}

void FrontPlatform::markTick() {
  const auto t = static_cast<std::size_t>(tick());
  // Ticks run without step() leave a gap, filled here with the last total. The totals so never
  // fall, which the binary search in tickOf() needs.
  linesAfterTick_.resize(t + 1, linesAfterTick_.back());
  linesAfterTick_[t] = rec.lines.size();
}

std::int64_t FrontPlatform::tickOf(const std::string& line) const {
  auto it = std::find(rec.lines.begin(), rec.lines.end(), line);
  if (it == rec.lines.end()) return -1;
  const auto index = static_cast<std::size_t>(it - rec.lines.begin());
  // The first tick whose running total of lines passes the line's index.
  auto after = std::upper_bound(linesAfterTick_.begin(), linesAfterTick_.end(), index);
  return after - linesAfterTick_.begin();
}

std::vector<std::string> FrontPlatform::linesSince(std::size_t mark) const {
  // A mark beyond the current size would make an invalid range.
  return {rec.lines.begin() + static_cast<std::ptrdiff_t>(mark), rec.lines.end()};
}

void FrontPlatform::down(float x, float y) {
  stage().queueTouchBegan({0, {x, y}});
  step();
}

void FrontPlatform::up(float x, float y) {
  stage().queueTouchEnded({0, {x, y}});
  step();
}

void FrontPlatform::tap(float x, float y) {
  down(x, y);
  up(x, y);
}

void FrontPlatform::key(ro::Key k) {
  stage().queueKeyReleased(k);
  step();
}

std::string FrontPlatform::sceneName() {
  const auto& scene = stage().runningScene();
  return scene ? scene->name() : std::string();
}

ro::Node* FrontPlatform::layer() {
  const auto& scene = stage().runningScene();
  if (!scene || scene->children().empty()) return nullptr;
  return scene->children().front().get();
}

ro::Node* FrontPlatform::byTag(int tag) {
  ro::Node* l = layer();
  return l ? l->childByTag(tag).get() : nullptr;
}

// Null both for a missing tag and for a node that is no label.
ro::Label* FrontPlatform::labelByTag(int tag) { return dynamic_cast<ro::Label*>(byTag(tag)); }

std::vector<ro::Sprite*> FrontPlatform::spritesOf(std::string_view image) {
  std::vector<ro::Sprite*> found;
  if (ro::Node* l = layer()) {
    // Looks at direct children only, not deeper nodes.
    for (const auto& child : l->children()) {
      auto* sprite = dynamic_cast<ro::Sprite*>(child.get());
      if (sprite && sprite->image() && sprite->image()->path == image) found.push_back(sprite);
    }
  }
  return found;
}

std::string levelSceneName(int level) {
  return level == 1 ? "GameScene" : "GameScene" + std::to_string(level);
}

}  // namespace game::test
