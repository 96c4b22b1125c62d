// Scoring feedback, the level clear, the game over and the panel labels.
#include <cstdio>
#include <limits>

#include "level/level_actions.h"
#include "level/level_layer.h"
#include "level/level_tags.h"
#include "ro/action.h"
#include "ro/label.h"
#include "ro/sprite.h"

namespace game {

namespace {
std::string formatted(const char* format, int value) {
  // The longest text made here is "ATTEMPT " with an eleven-character integer, 19 characters and
  // the terminator, so 32 bytes suffice.
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// A full-canvas flash that goes after 0.2 s.
void flash(LevelLayer& layer, ro::Engine& engine, std::string_view image) {
  auto sprite = ro::Sprite::create(engine, image);
  sprite->setAnchor({0, 0});
  sprite->setPosition(0, 0);
  layer.addChild(sprite, 10);
  sprite->runAction(ro::sequence({ro::delay(0.2), ro::removeSelf()}));
}
}  // namespace

// A tag that finds no child, or a child that is not a label, is passed over silently. A label must
// therefore be on the layer before its text is set.
void LevelLayer::setLabelText(int tag, const std::string& text) {
  if (const auto label = std::dynamic_pointer_cast<ro::Label>(childByTag(tag))) {
    label->setText(text);
  }
}

void LevelLayer::showScore() { setLabelText(level_node::kScoreLabel, formatted("%d", score)); }

void LevelLayer::showScore2() {
  setLabelText(level_node::kPanelRunScoreLabel, formatted("%d", score));
  keepBestScore();
  setLabelText(level_node::kPanelBestScoreLabel, formatted("%d", bestScore));
}

void LevelLayer::keepBestScore() {
  // An equal score is written again; only a lower one leaves the stored best alone.
  if (score >= bestScore) saved.write(level.bestScoreKey, score);
  bestScore = saved.read(level.bestScoreKey);
}

void LevelLayer::showTry() {
  // The count comes from the store, which may hold anything up to the largest integer; one more
  // than that would overflow, so the count stays at the top.
  const int counted = tryCount < std::numeric_limits<int>::max() ? tryCount + 1 : tryCount;
  // The key is shared by the levels, and checkClear sets it to 0, so this counts attempts since
  // the last clear anywhere. A stored 0 shows as ATTEMPT 1.
  tryCount = saved.writeAndReadBack(progress::kTry, counted);
  setLabelText(level_node::kAttemptLabel, formatted("ATTEMPT %d", tryCount));
}

// Feedback for an apple that has been hit; the point itself is added by shoot.
void LevelLayer::appleAni(ro::Vec2 position) {
  playEffect("Sounds/sfx_exp_various3.wav");
  coinSound(position);
  initHit2();
  burst("image/appleAni/a_%d.png", position);
}

void LevelLayer::goldAppleAni(ro::Vec2 position) {
  playEffect("Sounds/sfx_exp_various3.wav");
  coinSound(position);
  initHit2();
  burst("image/goldAni/a_%d.png", position);
}

// Three frames at 0.1 s each fill the 0.3 s before removal, so the endless animation is seen once
// through. A different frame count needs a different delay. The frame list must not be empty,
// since the first frame supplies the sprite's image.
void LevelLayer::burst(std::string_view framePattern, ro::Vec2 position) {
  // A string_view need not end in a null character, and frameImages is given a C string, so the
  // pattern is copied first.
  const std::string pattern(framePattern);
  const auto frames = frameImages(engine(), pattern.c_str(), 3);
  auto sprite = ro::Sprite::create(engine(), frames.front()->path);
  sprite->setAnchor({0.5f, 0});
  sprite->setPosition(position.x - 15, position.y - 10);
  addChild(sprite, 10);
  sprite->runAction(ro::repeatForever(ro::animate(frames, 0.1)));
  sprite->runAction(ro::sequence({ro::delay(0.3), ro::removeSelf()}));
}

// The points picture drifts up and to the left: for a hit at (300, 200) it goes from (285, 190) to
// (265, 240) in 0.6 s. The coin sound follows 0.2 s later, after the explosion has begun.
void LevelLayer::coinSound(ro::Vec2 position) {
  auto points = ro::Sprite::create(engine(), "image/score.png");
  points->setAnchor({0.5f, 0});
  points->setPosition(position.x - 15, position.y - 10);
  addChild(points, 10);
  points->runAction(
      ro::sequence({ro::moveTo(0.6, {position.x - 35, position.y + 40}), ro::removeSelf()}));
  scheduleOnce("coinSound2", 0.2, [this](float dt) { coinSound2(dt); });
}

void LevelLayer::coinSound2(float) { playEffect("Sounds/coin9.wav"); }

// Runs 1.0 s after a golden apple is struck. Play goes on during that second, so a pipe hit or a
// missed apple can still turn the win into a loss.
void LevelLayer::checkClear(float) {
  if (!scrolling) return;  // the run was lost in the meantime
  playEffect("Sounds/applause.wav");
  // The ball has to exist before the shower is scheduled, because initSnow does nothing without
  // it.
  initBall();
  scheduleRepeat("initSnow", 0.01, [this](float dt) { initSnow(dt); });
  scheduleOnce("initClear", 1.0, [this](float dt) { initClear(dt); });
  canShoot = false;
  shooterMoving = false;
  // Set before the panel is built: answerButtons ignores the next-level button until this is true,
  // and keepRunReplay passes it on with the score.
  cleared = true;
  engine().bridge().showBanner();
  saved.write(level.clearKey, 1);
  if (const auto shooter = childByTag(level_node::kShooter)) {
    auto face = ro::Sprite::create(engine(), "smile.png");
    face->setPosition(shooter->position());
    face->setVisible(true);
    addChild(face, 77);
  }
  // The next level scene to be built will read 0 here and show attempt 1.
  saved.write(progress::kTry, 0);
}

namespace {
// A piece given a tag can be found again by answerButtons; one left at kNoTag is just a picture.
// The button mark is separate from the tag and does not decide what a touch does.
SpritePtr addPanelPiece(LevelLayer& layer, ro::Engine& engine, std::string_view image, ro::Vec2 at,
                        int tag = ro::Node::kNoTag, ro::ButtonMark mark = ro::ButtonMark::None) {
  auto sprite = ro::Sprite::create(engine, image);
  sprite->setPosition(at);
  sprite->setVisible(true);
  sprite->setButtonMark(mark);
  layer.addChild(sprite, 1000, tag);
  return sprite;
}
}  // namespace

void LevelLayer::initClear(float) {
  engine().stage().settleButtons();  // a player may still be pressing to fly
  addPanelPiece(*this, engine(), "menu/gameclear.png", {400, 240});
  addPanelPiece(*this, engine(), "menu/menu2.png", {323, 92}, level_node::kMenuButton,
                ro::ButtonMark::Button);
  // The last level's is shown, but leads nowhere: pressed, it refuses as a touch there does, and
  // the focus starts on the menu button instead.
  const bool leadsOn = level.nextLevel != 0;
  const auto next =
      addPanelPiece(*this, engine(), "menu/start2.png", {470, 92}, level_node::kNextLevelButton,
                    leadsOn ? ro::ButtonMark::DefaultButton : ro::ButtonMark::Button);
  if (!leadsOn) next->setOpacity(77);
  const auto title = addPanelPiece(*this, engine(), "menu/levelcomplete.png", {400, 240});
  title->runAction(blinkForever(0.5));
  showScore2();
  playEffect("Sounds/item.wav");
  keepRunReplay(engine().stage().tickIndex());
}

void LevelLayer::initGameOver(float) {
  engine().stage().settleButtons();  // the key that flew into the pipe may be pressed again
  addPanelPiece(*this, engine(), "menu/gameover.png", {400, 240});
  addPanelPiece(*this, engine(), "menu/menu2.png", {323, 92}, level_node::kMenuButton,
                ro::ButtonMark::Button);
  addPanelPiece(*this, engine(), "menu/start2.png", {470, 92}, level_node::kRetryButton,
                ro::ButtonMark::DefaultButton);
  showScore2();
  keepRunReplay(engine().stage().tickIndex());
}

// Requested by startGameOver for a pipe hit; a missed apple has its own white flash from
// checkAppleEffect.
void LevelLayer::allert() {
  flash(*this, engine(), "image/red.png");
  playEffect("Sounds/sfx_sounds_damage1.wav");
}

void LevelLayer::checkAppleEffect(ro::Vec2 position, int kind) {
  playEffect("Sounds/falling.wav");
  // Kind 0 is an ordinary apple and 1 a golden one. With any other kind the sound and the white
  // flash still happen, but nothing falls.
  const char* image = kind == 0 ? "image/apple.png" : kind == 1 ? "image/goldApple.png" : nullptr;
  if (image) {
    // A separate sprite does the falling, because the caller hands the real apple to its remover
    // right afterwards. Fall and spin both take 1.0 s and so end together.
    auto falling = ro::Sprite::create(engine(), image);
    falling->setPosition(position);
    addChild(falling, 77);
    falling->runAction(ro::sequence({ro::moveTo(1.0, {position.x, 0}), ro::removeSelf()}));
    falling->runAction(ro::rotateBy(1.0, -720));
  }
  flash(*this, engine(), "image/white.png");
}

}  // namespace game
