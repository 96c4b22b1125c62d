// Drives one level scene through the engine tick by tick, as a player would, and reads the
// scene back through its nodes (and, where only the layer knows, through the inspector).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "level/level_layer.h"
#include "level/level_tags.h"
#include "ro/sprite.h"
#include "test_platform.h"

namespace game {

// The only window into the layer's private state; the game never uses it.
struct LevelLayerInspector {
  static const SpriteList& pipeHeads(const LevelLayer& l) { return l.pipeHeads; }
  static const SpriteList& pipeBodies(const LevelLayer& l) { return l.pipeBodies; }
  static const SpriteList& apples(const LevelLayer& l) { return l.apples; }
  static const SpriteList& goldApples(const LevelLayer& l) { return l.goldApples; }
  static const SpriteList& marks(const LevelLayer& l) { return l.marks; }
  static int score(const LevelLayer& l) { return l.score; }
  static bool scrolling(const LevelLayer& l) { return l.scrolling; }
  static bool canShoot(const LevelLayer& l) { return l.canShoot; }
  static bool cleared(const LevelLayer& l) { return l.cleared; }
  static const std::shared_ptr<ro::Layer>& effectLayer(const LevelLayer& l) {
    return l.effectLayer;
  }
  // What one second after a gold apple's hit does, for a run that is still live.
  static void clear(LevelLayer& l) { l.checkClear(0); }
};
using Inspect = LevelLayerInspector;

namespace test {

inline constexpr ro::Vec2 kPrompt{400, 240};
inline constexpr ro::Vec2 kNextButton{470, 92};  // also the retry button
inline constexpr ro::Vec2 kMenuButton{323, 92};

class LevelRun {
 public:
  // `stored` is in the store before the scene is made; the clock seeds the random draws.
  explicit LevelRun(int level, std::int64_t clockSeconds = 1000,
                    const std::map<std::string, int>& stored = {});

  ro::Engine& engine() { return platform.engine(); }
  ro::Stage& stage() { return engine().stage(); }
  ro::test::Recorder& rec() { return platform.rec; }
  const ro::test::Recorder& rec() const { return platform.rec; }
  const ro::ScenePtr& scene() const { return scene_; }
  const LevelLayer& layer() const { return *layer_; }
  LevelLayer& layer() { return *layer_; }

  ro::NodePtr node(int tag) const { return layer_->childByTag(tag); }
  ro::Vec2 shooter() const { return node(level_node::kShooter)->position(); }
  ro::Vec2 aim() const { return node(level_node::kAimPoint)->position(); }
  ro::Vec2 crosshair() const { return node(level_node::kCrosshair)->position(); }
  // Children of the layer drawn from `image`, in drawing order.
  std::vector<std::shared_ptr<ro::Sprite>> sprites(const std::string& image) const;
  int storeValue(const std::string& key) const;

  void tick(int n = 1);
  std::int64_t tickIndex() { return stage().tickIndex(); }
  void down(ro::Vec2 at);
  void up(ro::Vec2 at);
  // down, one tick, up: the release reaches the game in the following tick.
  void tap(ro::Vec2 at);

  // Taps the prompt in tick 1 and lets go; the course stands built after tick 2.
  void startCourse();
  // Presses the prompt in tick 1 and holds it, so the robot climbs to the top and rests there,
  // lets go in tick releaseTick and runs until tick lastTick has run. After tick k the robot
  // has fallen for k − releaseTick + 1 frames.
  void holdAtTopThenFall(int releaseTick, int lastTick);
  // Presses (a shot) in the next tick, which then runs; the release follows in the one after.
  void shoot(ro::Vec2 at = kPrompt) { tap(at); }
  // Moves `sprite` so that the middle of its 20 × 21 apple box lies on the aim point.
  void centreAppleOnAim(ro::Sprite& sprite) const;

  ro::test::TestPlatform platform;

 private:
  ro::ScenePtr scene_;
  std::shared_ptr<LevelLayer> layer_;
};

// Whether the shot's 1 × 1 square at `aim` overlaps an axis-aligned box.
bool shotTouches(ro::Vec2 aim, const ro::Rect& box);

}  // namespace test
}  // namespace game
