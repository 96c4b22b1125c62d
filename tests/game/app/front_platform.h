// A test platform for the front-end screens: records scene changes and the application's end
// in the same words as the headless trace ("scene MenuScene fade 1.0", "quit"), remembers at
// which tick each line was recorded, and finds nodes on the running screen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ro/label.h"
#include "ro/sprite.h"
#include "test_platform.h"

namespace game::test {

class FrontPlatform : public ro::test::TestPlatform {
 public:
  FrontPlatform();

  ro::Stage& stage() { return engine().stage(); }
  void put(std::string_view key, int value) { store.values[std::string(key)] = value; }
  std::optional<int> stored(std::string_view key) const;

  // Runs n ticks, noting which lines each one added.
  void step(int n = 1);
  std::int64_t tick() { return engine().stage().tickIndex(); }
  // The tick during which `line` was first recorded (0 = start-up), or -1.
  std::int64_t tickOf(const std::string& line) const;
  // Lines recorded since `mark` (a size of rec.lines taken earlier).
  std::vector<std::string> linesSince(std::size_t mark) const;

  // Input as the script runner gives it: the event is queued, the next tick delivers it.
  void down(float x, float y);
  void up(float x, float y);
  void tap(float x, float y);  // down, one tick, up, one tick
  void key(ro::Key key);       // released, one tick

  std::string sceneName();
  // The running screen's layer (the scene's first child), or null when it has none.
  ro::Node* layer();
  ro::Node* byTag(int tag);
  ro::Label* labelByTag(int tag);
  // Children of the layer that show `image`.
  std::vector<ro::Sprite*> spritesOf(std::string_view image);

 private:
  void markTick();
  std::vector<std::size_t> linesAfterTick_{0};  // [k] = rec.lines.size() after tick k
};

// "GameScene" for level 1, "GameScene<n>" for the others.
std::string levelSceneName(int level);

}  // namespace game::test
