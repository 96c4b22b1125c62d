/*
 * Shows the level grid, decides which levels a player may start and turns touches and the back key
 * into scene changes. Set-up copies the clear flags, best scores and sound setting from the store
 * into members, and the drawing and touch code then works from those copies instead of reading the
 * store again. Children are found again by tag, never by a kept pointer, so tags must stay
 * distinct and a node must be added before anything looks it up. A touch on an open level or on
 * the extra button acts as soon as it begins; its end only restores the button's look.
 */
#include "menus/level1_scene.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <limits>
#include <string>

#include "app/effects.h"
#include "app/screens.h"
#include "levels/level_factory.h"
#include "levels/level_table.h"
#include "ro/action.h"
#include "ro/label.h"
#include "ro/sprite.h"

namespace game {

namespace {
constexpr const char* kFont = "Fonts/Ponderosa.ttf";
constexpr std::uint8_t kFull = 255;
constexpr std::uint8_t kDimmed = 77;
constexpr int kLevelZ = 100;
constexpr int kFirstLevel = 1;
constexpr int kLastLevel = kLevelCount;
// The numbers stand in two rows of this many.
constexpr int kColumns = 5;

// Ten stored bests can add up beyond what the store's 32-bit integers hold; the total then
// stays at the end of the range it passed instead of wrapping round to the other end. Summed
// wide first, so only the result is clamped (ten ints always fit in 64 bits).
int sumScores(const int (&scores)[kLevelCount]) {
  std::int64_t sum = 0;
  for (int score : scores) sum += score;
  // Two bests of 2,000,000,000 sum to 4,000,000,000 and come back as 2,147,483,647. The type is
  // spelled out because the sum and the int limits differ, and clamp takes one type for all three.
  return static_cast<int>(std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}
}  // namespace

Level1Scene::Level1Scene(ro::Engine& engine) : ro::Layer(engine), saved(engine.store()) {}

ro::ScenePtr Level1Scene::createScene(ro::Engine& engine) {
  auto scene = ro::Scene::create(engine, "Level1Scene");
  auto layer = std::make_shared<Level1Scene>(engine);
  if (layer->init()) scene->addChild(layer);
  return scene;
}

ro::ScenePtr createLevelSelectScene(ro::Engine& engine) { return Level1Scene::createScene(engine); }

// Expects 1 … kLevelCount and checks nothing: level 1 is index 0. The assert proves the count
// only, so the members must be kept in level order by hand.
Level1Scene::Member Level1Scene::clearMember(int level) {
  static constexpr Member kMembers[] = {&Level1Scene::lvClear1, &Level1Scene::lvClear2,
                                        &Level1Scene::lvClear3, &Level1Scene::lvClear4,
                                        &Level1Scene::lvClear5, &Level1Scene::lvClear6,
                                        &Level1Scene::lvClear7, &Level1Scene::lvClear8,
                                        &Level1Scene::lvClear9, &Level1Scene::lvClear10};
  static_assert(std::size(kMembers) == kLevelCount, "a copy of every level's clear key");
  return kMembers[level - 1];
}

Level1Scene::Member Level1Scene::bestMember(int level) {
  static constexpr Member kMembers[] = {&Level1Scene::nHighScore1, &Level1Scene::nHighScore2,
                                        &Level1Scene::nHighScore3, &Level1Scene::nHighScore4,
                                        &Level1Scene::nHighScore5, &Level1Scene::nHighScore6,
                                        &Level1Scene::nHighScore7, &Level1Scene::nHighScore8,
                                        &Level1Scene::nHighScore9, &Level1Scene::nHighScore10};
  static_assert(std::size(kMembers) == kLevelCount, "a copy of every level's best score");
  return kMembers[level - 1];
}

// The upper bound matters to addApple, which asks about level + 1: for level 10 that is 11, which
// reads as locked. The bounds are tested first, so lvClear is only asked for levels 1 to 9 here.
bool Level1Scene::unlocked(int level) const {
  return level == kFirstLevel ||
         (level > kFirstLevel && level <= kLastLevel && lvClear(level - 1) == 1);
}

// The order counts: initGameData must come before totalScore, which shows topTotal, and before
// selectLevel, which reads the clear flags.
bool Level1Scene::init() {
  addKeyListener({[this](ro::Key key) { onKeyReleased(key); }});
  touchListener = {[this](const ro::Touch& t) { return onTouchBegan(t); },
                   [this](const ro::Touch& t) { onTouchEnded(t); }};
  addTouchListener(touchListener);

  resetMarkers();
  initGameData();
  initBG();
  totalScore();
  initButton();
  selectLevel();
  engine().bridge().hideBanner();
  saved.write(progress::kTry, 0);
  return true;
}

// Markers nothing reads any more; written at every creation as they always have been.
void Level1Scene::resetMarkers() {
  saved.write(progress::kHighScore, 0);
  saved.write(progress::kHighScore2, 0);
  saved.write(progress::kNew2, 1);
}

void Level1Scene::initGameData() {
  for (const LevelRecord& level : kLevels) lvClear(level.number) = saved.read(level.clearKey);
  // 0 means effects play. It is read once per scene, so a change in the store shows only in the
  // next level select.
  soundSetting = saved.read(progress::kSound);
  // Starts uninitialised; the loop fills every slot because the level table's compile-time check
  // holds its rows to the numbers 1, 2 … in order.
  int scores[kLevelCount];
  for (const LevelRecord& level : kLevels) {
    nHighScore(level.number) = saved.read(level.bestScoreKey);
    scores[level.number - 1] = nHighScore(level.number);
  }
  scoreSum = sumScores(scores);
  topTotal = saved.writeAndReadBack(progress::kTopTotal, scoreSum);
}

void Level1Scene::initBG() {
  auto bg = ro::Sprite::create(engine(), "lv/1/bg.png");
  bg->setPosition(400, 240);
  addChild(bg, 0);
}

void Level1Scene::totalScore() {
  // Empty until showTScore, which finds the label by its tag and so must run after addChild.
  auto total = ro::Label::create(engine(), "", kFont, 25);
  total->setPosition(397, 384);
  total->setTag(kTotalTag);
  total->setOutlineWidth(2);
  total->setVisible(true);
  addChild(total, 100);

  auto heading = ro::Label::create(engine(), "TOTAL LEVEL SCORE", kFont, 25);
  heading->setPosition(397, 420);
  heading->setOutlineWidth(3);
  heading->setVisible(true);
  addChild(heading, 100);

  showTScore();
}

void Level1Scene::showTScore() {
  auto* total = dynamic_cast<ro::Label*>(childByTag(kTotalTag).get());
  if (!total) return;
  // The longest int, -2147483648, takes 11 characters and the terminator, so 16 is enough.
  char text[16];
  std::snprintf(text, sizeof text, "%d", topTotal);
  total->setText(text);
}

void Level1Scene::initButton() {
  auto button = ro::Sprite::create(engine(), "reward/button2.png");
  button->setPosition(750, 52);
  button->setScale(1.3f);
  button->setTag(kExtraButtonTag);
  button->setButtonMark(ro::ButtonMark::Button);
  addChild(button, 0);
}

void Level1Scene::selectLevel() {
  static_assert(kLevelCount == 2 * kColumns, "the grid shows two rows of five numbers");
  for (int n = kFirstLevel; n <= kLastLevel; ++n) {
    // "10" is set smaller so the two digits fit the grid.
    const float size = n == 10 ? 40 : 50;
    auto label = ro::Label::create(engine(), std::to_string(n), kFont, size);
    label->setPosition(numberPosition(n));
    label->setVisible(true);
    label->setOutlineWidth(5);
    label->setTag(n + kLevelTagBase);
    if (n >= 2) label->setOpacity(kDimmed);
    addChild(label, kLevelZ);
    addApple(n);
  }
  // Runs after the loop, as it lifts the dimming the loop gave to levels 2 and up.
  levelOpacity();
}

// A player sees the apple as the button, so the apple answers: a touch on it presses as one on
// the number does, and the focus frames the apple. It draws nothing, the background has it.
void Level1Scene::addApple(int level) {
  // The apple takes its place from the number, so the number must already be a child; without it
  // no apple is made.
  const ro::NodePtr label = childByTag(level + kLevelTagBase);
  if (!label) return;
  auto apple = ro::Node::create(engine());
  apple->setContentSize(kAppleSize);
  apple->setAnchor(kAppleAnchor);
  apple->setPosition(label->position());
  apple->setTag(level + kAppleTagBase);
  // A locked level answers no touch, so the focus passes it by; it starts on the furthest level
  // open.
  if (unlocked(level)) {
    // With levels 1 and 2 cleared and 3 not, level 3 is open and 4 locked, so 1 and 2 are plain
    // buttons and 3 is the default one.
    apple->setButtonMark(unlocked(level + 1) ? ro::ButtonMark::Button
                                             : ro::ButtonMark::DefaultButton);
  }
  addChild(apple, kLevelZ);
}

bool Level1Scene::touchesLevel(int level, ro::Vec2 at) const {
  // Numbers carry tags 8 to 17 and apples 18 to 27, clear of the total's 3 and the extra button's
  // 7. An eleventh level would make the two ranges overlap.
  for (const int tag : {level + kLevelTagBase, level + kAppleTagBase}) {
    if (const ro::NodePtr node = childByTag(tag); node && node->boundingBox().contains(at)) {
      return true;
    }
  }
  return false;
}

ro::Vec2 Level1Scene::numberPosition(int level) {
  // Level 7 gives column 1, so x is 275, and being past 5 it stands in the lower row at 143.
  // Neighbours are 135 apart and an apple is 90 wide, so apple boxes leave a gap of 45.
  const int column = (level - 1) % kColumns;
  return {140.0f + 135.0f * static_cast<float>(column), level <= kColumns ? 279.0f : 143.0f};
}

void Level1Scene::levelOpacity() {
  // Starts at level 2, since level 1 is never dimmed at set-up.
  for (int n = kFirstLevel + 1; n <= kLastLevel; ++n) {
    if (!unlocked(n)) continue;
    if (const ro::NodePtr label = childByTag(n + kLevelTagBase)) label->setOpacity(kFull);
  }
}

// Opens no level: it shows a picture that removes itself after kComingSeconds. At order 2 it lies
// over the background and the extra button but under the numbers.
void Level1Scene::initUnlock() {
  auto coming = ro::Sprite::create(engine(), "coming.png");
  coming->setPosition(400, 240);
  addChild(coming, 2);
  coming->runAction(ro::sequence({ro::delay(kComingSeconds), ro::removeSelf()}));
}

// Does not check the lock itself; the caller must have asked unlocked first.
void Level1Scene::startLevel(int level) {
  if (soundSetting == 0) playEffect(engine().sound(), "Sounds/sfx_menu_move4.wav");
  engine().stage().replaceScene(createLevelScene(engine(), level), ro::TransitionKind::Fade,
                                kToLevelFade);
  if (const ro::NodePtr label = childByTag(level + kLevelTagBase)) label->setOpacity(kDimmed);
}

// Every check runs for every touch; a locked number does nothing.
bool Level1Scene::onTouchBegan(const ro::Touch& touch) {
  const ro::Vec2 at = touch.location;
  engine().log("x..%f", static_cast<double>(at.x));
  engine().log("y..%f", static_cast<double>(at.y));

  if (const ro::NodePtr button = childByTag(kExtraButtonTag);
      button && button->boundingBox().contains(at)) {
    initUnlock();
    if (soundSetting == 0) playEffect(engine().sound(), "Sounds/slide.wav");
    button->setOpacity(kDimmed);
  }

  for (int n = kFirstLevel; n <= kLastLevel; ++n) {
    if (unlocked(n) && touchesLevel(n, at)) startLevel(n);
  }
  return true;
}

void Level1Scene::onTouchEnded(const ro::Touch&) {
  // Restores the button wherever the touch ends, even if it began elsewhere. A number dimmed by
  // startLevel stays dimmed.
  if (const ro::NodePtr button = childByTag(kExtraButtonTag)) button->setOpacity(kFull);
}

void Level1Scene::onKeyReleased(ro::Key key) {
  if (!ro::isBackKey(key)) return;
  engine().stage().replaceScene(createMenuScene(engine()), ro::TransitionKind::Fade, kToMenuFade);
}

}  // namespace game
