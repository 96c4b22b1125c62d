// What a touch does in a level: the shot at the aim point, the start prompt and the panel
// buttons; and the release that lets the robot fall.
#include <array>

#include "app/screens.h"
#include "level/level_actions.h"
#include "level/level_layer.h"
#include "level/level_tags.h"
#include "level/shooter_flight.h"
#include "levels/asset_sets.h"
#include "levels/level_factory.h"
#include "ro/action.h"
#include "ro/sprite.h"

namespace game {

namespace {
constexpr const char* kButtonSound = "Sounds/sfx_menu_move4.wav";
constexpr const char* kRefusalSound = "Sounds/sfx_sounds_error4.wav";
constexpr ro::Size kAppleBox{20, 21};  // whatever the apple image measures

// The corners are in the node's own unscaled coordinates; the matrix brings in its position, scale
// and rotation.
void setBox(OBB2& box, const ro::Node& node, const std::array<ro::Vec2, 4>& corners) {
  const ro::Affine toWorld = node.nodeToWorld();
  for (int i = 0; i < 4; ++i) {
    const ro::Vec2 p = toWorld.apply(corners[static_cast<std::size_t>(i)]);
    box.setVertex(i, p.x, p.y);
  }
}
}  // namespace

bool LevelLayer::onTouchBegan(const ro::Touch& touch) {
  // Recorded before anything is decided, so touches that neither shoot nor press a button are in
  // the replay too.
  recorder.touch(engine().stage().tickIndex(), true, touch);
  const ro::Vec2 at = touch.location;
  engine().log("touchPoint.x..%f", static_cast<double>(at.x));
  engine().log("touchPoint.y..%f", static_cast<double>(at.y));
  touchState = kTouchHeld;
  // The shot comes before the prompt is looked at, so the tap that starts the course also fires,
  // at a course that is still empty.
  if (canShoot) shoot();

  if (const auto prompt = childByTag(level_node::kStartPrompt);
      prompt && prompt->boundingBox().contains(at)) {
    scheduleOnce("defaultPipe", 0.01, [this](float dt) { defaultPipe(dt); });
    // With the prompt gone, later touches cannot find it, so the course is scheduled once.
    prompt->removeFromParent(true);
    if (const auto attempt = childByTag(level_node::kAttemptLabel)) attempt->setVisible(false);
  }
  answerButtons(at);
  return true;
}

void LevelLayer::onTouchEnded(const ro::Touch& touch) {
  recorder.touch(engine().stage().tickIndex(), false, touch);
  // moveShooter passes this state to flyOneFrame on the next update; nothing moves here.
  touchState = kTouchReleased;
}

// Whether a shot is allowed is tested by the caller, not here.
void LevelLayer::shoot() {
  playEffect("Sounds/swish-5.wav");
  if (const auto crosshair = childByTag(level_node::kCrosshair)) initMark(crosshair->position());

  // A pipe hit loses the run, but the rest of the shot still counts.
  for (const SpritePtr& head : pipeHeads) obbDefaultPipeHead(head);
  for (const SpritePtr& body : pipeBodies) obbDefaultPipeBody(body);

  // A shot earns one point per list, however many apples it strikes: two ordinary apples give 1,
  // an ordinary and a golden one give 2. The burst appears at the last one struck. The second call
  // empties and refills struck, so the first result has to be used before it.
  if (collectStruck(apples, false)) {
    appleAni(struck.back()->position());
    score += 1;
    showScore();
  }
  if (collectStruck(goldApples, true)) {
    goldAppleAni(struck.back()->position());
    score += 1;
    showScore();
  }
  // Lets go of the removed sprites, while the vector stays ready for the next shot.
  struck.clear();
}

bool LevelLayer::collectStruck(SpriteList& list, bool gold) {
  struck.clear();
  // Hits are gathered first and taken off the list afterwards, so the list does not change while
  // it is being walked.
  for (const SpritePtr& apple : list) {
    if (!shotOverlaps(*apple, kAppleBox)) continue;
    if (const auto crosshair = childByTag(level_node::kCrosshair)) crosshair->setColor({255, 0, 0});
    scheduleOnce("resetColor", 0.3, [this](float dt) { resetColor(dt); });
    // The apple leaves the layer, but struck keeps it alive so that shoot can still read its
    // position.
    apple->removeFromParent(true);
    // Striking gold does not win at once: checkClear decides a second later whether the run
    // survived.
    if (gold) scheduleOnce("checkClear", 1.0, [this](float dt) { checkClear(dt); });
    struck.push_back(apple);
  }
  for (const SpritePtr& apple : struck) list.remove(apple.get());
  return !struck.empty();
}

// The buttons come with the end panels, so during the run these lookups find nothing.
void LevelLayer::answerButtons(ro::Vec2 at) {
  ro::Stage& stage = engine().stage();
  if (const auto retry = childByTag(level_node::kRetryButton);
      retry && retry->boundingBox().contains(at)) {
    // No level is named here; init has already stored this one under kGameLevel.
    stage.replaceScene(createStartScene(engine()), ro::TransitionKind::CrossFade, 1.0);
    playEffect(kButtonSound);
    retry->setOpacity(77);
  }
  if (const auto menu = childByTag(level_node::kMenuButton);
      menu && menu->boundingBox().contains(at)) {
    stage.replaceScene(createLevelSelectScene(engine()), ro::TransitionKind::CrossFade, 1.0);
    playEffect(kButtonSound);
    menu->setOpacity(77);
  }
  if (const auto next = childByTag(level_node::kNextLevelButton);
      next && cleared && next->boundingBox().contains(at)) {
    // A nextLevel of 0 marks the last level. The button then plays the refusal sound and the scene
    // stays.
    if (level.nextLevel != 0) {
      stage.replaceScene(createLevelScene(engine(), level.nextLevel), ro::TransitionKind::Fade,
                         1.0);
      playEffect(kButtonSound);
    } else {
      playEffect(kRefusalSound);  // the last level: nowhere further to go
    }
    next->setOpacity(77);
  }
}

void LevelLayer::obbDefaultPipeHead(const SpritePtr& sprite) { testObstacle(*sprite); }
void LevelLayer::obbDefaultPipeBody(const SpritePtr& sprite) { testObstacle(*sprite); }

// Sets flags and leaves the ending to update, which sees gameOver, calls startGameOver once and
// clears it. A shot across several pipes dims each of them, yet still leads to one ending.
void LevelLayer::testObstacle(ro::Sprite& sprite) {
  // The unscaled content size is right here, because setBox applies the node's scale itself.
  if (!shotOverlaps(sprite, sprite.contentSize())) return;
  scrolling = false;
  shooterMoving = false;
  canShoot = false;
  gameOver = true;
  initHit();
  sprite.setOpacity(100);
  if (level.blinksCrosshairOnPipeHit) {
    if (const auto crosshair = childByTag(level_node::kCrosshair))
      crosshair->runAction(blinkForever(0.5));
  }
}

// Both boxes are rebuilt for every test: the shot's 1 × 1 square at the aim point, and the
// tested node's rectangle from its lower-left corner, each carried into scene space.
bool LevelLayer::shotOverlaps(const ro::Node& node, ro::Size size) {
  // Without an aim point nothing can be hit.
  const auto aim = childByTag(level_node::kAimPoint);
  if (!aim) return false;
  // Despite its name, appleBox holds whichever node is being tested, pipes included.
  setBox(appleBox, node, {{{0, 0}, {size.w, 0}, {size.w, size.h}, {0, size.h}}});
  setBox(beamBox, *aim, {{{0, 0}, {0, 1}, {1, 1}, {1, 0}}});
  return appleBox.isCollidWithOBB(beamBox);
}

// Marks are listed so that scrollCourse carries them along with the course while they fade for 2
// s. If markTint gives no colour, the image keeps its own.
void LevelLayer::initMark(ro::Vec2 position) {
  auto mark = ro::Sprite::create(engine(), "ball2.png");
  mark->setPosition(position);
  if (const auto tint = markTint(defaultTheme, altTheme, theme)) mark->setColor(*tint);
  addChild(mark, 2);
  marks.append(mark);
  mark->runAction(
      ro::sequence({ro::fadeOut(2.0), ro::callback([this](ro::Node& m) { resetMark(m); })}));
}

// The mark leaves the list while the layer still holds it, and the layer last. Left in the list,
// it would go on being scrolled after its removal.
void LevelLayer::resetMark(ro::Node& mark) {
  marks.remove(&mark);
  mark.removeFromParent(true);
}

// Restores the black given by targetCenter2, 0.3 s after a struck apple turned the crosshair red.
void LevelLayer::resetColor(float) {
  if (const auto crosshair = childByTag(level_node::kCrosshair)) crosshair->setColor({0, 0, 0});
}

}  // namespace game
