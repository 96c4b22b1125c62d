// Building the screen a player sees before the first tap, and the back key.
#include <cstdlib>

#include "app/screens.h"
#include "level/level_actions.h"
#include "level/level_layer.h"
#include "level/level_tags.h"
#include "level/shooter_flight.h"
#include "levels/asset_sets.h"
#include "ro/action.h"
#include "ro/label.h"
#include "ro/sprite.h"

namespace game {

namespace {
constexpr const char* kFont = "Fonts/Ponderosa.ttf";

// The text starts empty: setLabelText later finds the label by its tag and fills it in, so a label
// made here shows nothing until then.
std::shared_ptr<ro::Label> makeLabel(ro::Engine& engine, float size, int outline) {
  auto label = ro::Label::create(engine, "", kFont, size);
  label->setOutlineWidth(outline);
  return label;
}
}  // namespace

// The record is held by reference, not copied, so it must outlive the layer.
LevelLayer::LevelLayer(ro::Engine& engine, const LevelRecord& level)
    : ro::Layer(engine), level(level), saved(engine.store()) {}

LevelLayer::~LevelLayer() = default;

// Set-up runs after construction, once the layer is owned by a shared_ptr. If init returned false,
// the caller would still get a scene, only without a layer in it.
ro::ScenePtr LevelLayer::createScene(ro::Engine& engine, const LevelRecord& level) {
  auto scene = ro::Scene::create(engine, level.sceneName);
  auto layer = std::make_shared<LevelLayer>(engine, level);
  if (layer->init()) scene->addChild(layer);
  return scene;
}

// The order of the steps matters. initGamedata seeds the generator and reads the stored values,
// rewardData draws the look from that seed, and initBG needs the image path chosen by that draw.
// initTry counts up from the attempt number that initGamedata read.
bool LevelLayer::init() {
  addKeyListener({[this](ro::Key key) { onKeyReleased(key); }});
  touchListener = {[this](const ro::Touch& t) { return onTouchBegan(t); },
                   [this](const ro::Touch& t) { onTouchEnded(t); }};
  addTouchListener(touchListener);

  // At 5000 this layer lies above the end panels (1000) and their score labels (1700).
  effectLayer = ro::Layer::create(engine());
  effectLayer->setVisible(true);
  addChild(effectLayer, 5000);

  initGamedata();
  rewardData();
  initTarget();
  initBG();
  initCheck();
  initScore();
  initLevel1(level.label);
  anyWhere();
  initTry();
  scheduleUpdate([this](float dt) { update(dt); });
  // The launcher reopens whatever level was created last.
  saved.write(progress::kGameLevel, level.gameLevel);
  // Made once, reused by every overlap test of the scene; each test sets all their vertices.
  appleBox = OBB2{};
  beamBox = OBB2{};
  if (level.hidesBannerAtSetUp) engine().bridge().hideBanner();
  return true;
}

void LevelLayer::initGamedata() {
  touchState = kNoTouchYet;
  riseSpeed = 0;
  fallSpeed = 0;
  shooterMoving = true;
  scrolling = true;
  canShoot = true;
  gameOver = false;
  appleMissed = false;
  cleared = false;
  pipeHeads.clear();
  pipeBodies.clear();
  apples.clear();
  goldApples.clear();
  score = 0;
  const std::int64_t seed = engine().clock().nowSeconds();
  // The generator is shared by the whole process and the seed has one-second resolution, so two
  // runs started within the same second get the same sequence.
  srand48(static_cast<long>(seed));
  soundSetting = saved.read(progress::kSound);
  tryCount = saved.read(progress::kTry);
  bestScore = saved.read(level.bestScoreKey);
  // The recorder gets the stored values as they stand before the run changes them: the attempt is
  // the count before showTry raises it.
  recorder.start(level, engine().stage().tickIndex(),
                 {.seed = seed, .sound = soundSetting, .attempt = tryCount, .best = bestScore});
}

void LevelLayer::rewardData() {
  // The draw must come straight after the seed: it is the first number of the run.
  const int draw = level.drawsAssetSet ? static_cast<int>(lrand48() % kAssetSetCount) : 0;
  // A level that doesn't draw uses set 0. lrand48 is never negative, so the remainder stays within
  // 0 … kAssetSetCount - 1.
  const AssetSet& set = assetSet(draw);
  pipeHeadImage = set.pipeHeadImage;
  pipeBodyImage = set.pipeBodyImage;
  backgroundImage = set.backgroundImage;
  defaultTheme = set.flag == ThemeFlag::Default;
  theme = set.flag == ThemeFlag::Purple;
  altTheme = set.flag == ThemeFlag::Dusk;
}

void LevelLayer::initTarget() {
  auto shooter = ro::Sprite::create(engine(), "image/target/robot/a_0.png");
  shooter->setPosition(kShooterStart);
  addChild(shooter, 10, level_node::kShooter);
  shooter->runAction(ro::repeatForever(
      ro::animate(frameImages(engine(), "image/target/robot/a_%d.png", 2), 0.15)));
  targetCenter();
}

// Two copies, 800 apart, each slide 800 to the left in 13 s and then jump back together, so the
// spacing holds throughout: after 6.5 s they stand at -400 and 400. The tags let scrollCourse stop
// both slides when the run is over.
void LevelLayer::initBG() {
  auto first = ro::Sprite::create(engine(), backgroundImage);
  first->setAnchor({0, 0});
  first->setPosition(0, 0);
  addChild(first, 0, level_node::kFirstBackground);
  first->runAction(ro::tagged(
      ro::repeatForever(ro::sequence({ro::moveTo(13.0, {-800, 0}), ro::moveTo(0.0, {0, 0})})),
      level_action::kFirstBackgroundScroll));

  auto second = ro::Sprite::create(engine(), backgroundImage);
  second->setAnchor({0, 0});
  second->setPosition(800, 0);
  addChild(second, 0, level_node::kSecondBackground);
  second->runAction(ro::tagged(
      ro::repeatForever(ro::sequence({ro::moveTo(13.0, {0, 0}), ro::moveTo(0.0, {800, 0})})),
      level_action::kSecondBackgroundScroll));

  if (theme) {
    auto moon = ro::Sprite::create(engine(), "image/bg/moon.png");
    moon->setPosition(555, 398);
    moon->setOpacity(77);
    addChild(moon, 0);
  }
}

// The zones are never seen; the update only uses their bounding boxes. With the anchor at the
// corner, the position is the zone's lower left.
void LevelLayer::initCheck() {
  const std::pair<int, ro::Vec2> zones[] = {{level_node::kLeftCheckZone, {-100, 0}},
                                            {level_node::kShooterCheckZone, {248, 0}}};
  for (const auto& [tag, at] : zones) {
    auto zone = ro::Sprite::create(engine(), "image/check.png");
    zone->setAnchor({0, 0});
    zone->setPosition(at);
    zone->setVisible(false);
    addChild(zone, 55, tag);
  }
}

void LevelLayer::initScore() {
  auto scoreLabel = makeLabel(engine(), 50, 5);
  scoreLabel->setPosition(80, 420);
  addChild(scoreLabel, 100, level_node::kScoreLabel);

  auto runScore = makeLabel(engine(), 15, 2);
  runScore->setPosition(392, 231);
  // Blank until showScore2 fills it as a panel is built; 1700 keeps it above the panel pieces at
  // 1000.
  addChild(runScore, 1700, level_node::kPanelRunScoreLabel);

  auto best = makeLabel(engine(), 15, 2);
  best->setPosition(392, 160);
  addChild(best, 1700, level_node::kPanelBestScoreLabel);

  // Must follow the addChild of the score label: setLabelText silently does nothing when no child
  // carries the tag.
  showScore();
}

void LevelLayer::initLevel1(std::string_view label) {
  auto text = ro::Label::create(engine(), label, kFont, 27);
  text->setOutlineWidth(2);
  text->setPosition(110, 28);
  addChild(text, 100);
}

void LevelLayer::anyWhere() {
  auto prompt = ro::Sprite::create(engine(), "image/anywhere.png");
  prompt->setPosition(400, 240);
  prompt->setVisible(true);
  prompt->setButtonMark(ro::ButtonMark::Button);  // blinking or not, a touch anywhere finds it
  addChild(prompt, 1000, level_node::kStartPrompt);
  prompt->runAction(blinkForever(0.7));
}

// Building the label also counts the attempt: with 4 stored, showTry writes 5 and shows "ATTEMPT
// 5". A clear sets the count to 0, so the next run shows "ATTEMPT 1".
void LevelLayer::initTry() {
  auto attempt = makeLabel(engine(), 25, 3);
  attempt->setPosition(400, 423);
  attempt->setVisible(true);
  addChild(attempt, 100, level_node::kAttemptLabel);
  showTry();
}

// Called by checkClear rather than during set-up. The hidden sprite sweeps from x = 0 to 800 and
// back once a second, just below the bottom edge, which keeps its position moving for whatever
// follows it.
void LevelLayer::initBall() {
  auto ball = ro::Sprite::create(engine(), "image/pok.png");
  ball->setPosition(0, -10);
  ball->setVisible(false);
  addChild(ball, 500, level_node::kClearBall);
  ball->runAction(
      ro::repeatForever(ro::sequence({ro::moveTo(0.5, {800, -10}), ro::moveTo(0.5, {0, -10})})));
}

void LevelLayer::onKeyReleased(ro::Key key) {
  if (!ro::isBackKey(key)) return;
  // Must come before the scene is replaced, while the pending panel timer can still be read. It
  // does nothing for a run that isn't cleared or whose panel is already built.
  keepClearedRun();
  engine().stage().replaceScene(createLevelSelectScene(engine()), ro::TransitionKind::Fade, 1.0);
}

}  // namespace game
