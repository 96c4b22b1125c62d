// The level scene's one layer: the robot, the scrolling course, shots, scoring and the end
// panels. Written once; a LevelRecord says which of the ten levels it plays.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "geometry/obb2.h"
#include "level/shooter_flight.h"
#include "level/sprite_list.h"
#include "levels/level_record.h"
#include "progress/progress.h"
#include "replay/recording_level.h"
#include "replay/run_recorder.h"
#include "ro/engine.h"
#include "ro/input.h"
#include "ro/scene.h"

namespace game {

class LevelLayer : public ro::Layer, public RecordingLevel {
 public:
  LevelLayer(ro::Engine& engine, const LevelRecord& level);
  ~LevelLayer() override;

  const RunRecorder& runRecorder() const override { return recorder; }

  // A scene named after the level's type, holding one set-up level layer.
  static ro::ScenePtr createScene(ro::Engine& engine, const LevelRecord& level);

  // Tests look inside through this; the game itself only reaches the layer through its nodes.
  friend struct LevelLayerInspector;

 private:
  // --- set-up (level_setup.cpp) --------------------------------------------------------
  bool init();
  void initGamedata();
  void rewardData();
  void initTarget();
  void initBG();
  void initCheck();
  void initScore();
  void initLevel1(std::string_view label);
  void anyWhere();
  void initTry();
  void initBall();
  void onKeyReleased(ro::Key key);

  // --- frame update (level_update.cpp) -------------------------------------------------
  void update(float dt);
  void moveShooter();
  void scrollCourse();
  void removeOneAtZone(const SpriteList& list, const ro::Rect& zone,
                       void (LevelLayer::*remover)(const SpritePtr&));
  void checkApplesAtZones(const SpriteList& list, int kind,
                          void (LevelLayer::*remover)(const SpritePtr&));
  void startGameOver(bool withAlert);

  // --- course building (level_course.cpp) ----------------------------------------------
  void defaultPipe(float dt);
  void initApple(ro::Vec2 head, int type);
  void initApple2(ro::Vec2 head, int type);
  void goldApple(ro::Vec2 head, int type);
  void goldApple2(ro::Vec2 head, int type);
  void placeItem(std::string_view image, SpriteList& list, Mount mount, ro::Vec2 head, int type);
  void resetDefaultPipeHead(const SpritePtr& sprite);
  void resetDefaultPipeBody(const SpritePtr& sprite);
  void resetApple(const SpritePtr& sprite);
  void goldresetApple(const SpritePtr& sprite);

  // --- shot resolution (level_shot.cpp) ------------------------------------------------
  bool onTouchBegan(const ro::Touch& touch);
  void onTouchEnded(const ro::Touch& touch);
  void shoot();
  // Takes every listed apple under the shot off the layer and the list, into `struck`.
  bool collectStruck(SpriteList& list, bool gold);
  void answerButtons(ro::Vec2 at);
  void obbDefaultPipeHead(const SpritePtr& sprite);
  void obbDefaultPipeBody(const SpritePtr& sprite);
  void testObstacle(ro::Sprite& sprite);
  bool shotOverlaps(const ro::Node& node, ro::Size size);
  void initMark(ro::Vec2 position);
  void resetMark(ro::Node& mark);
  void resetColor(float dt);

  // --- scoring, clear and game over (level_scoring.cpp) --------------------------------
  void showScore();
  void showScore2();
  // The panel's store write: the run's score as the level's best when it is at least that.
  void keepBestScore();
  void showTry();
  void checkClear(float dt);
  void initClear(float dt);
  void initGameOver(float dt);
  void allert();
  void checkAppleEffect(ro::Vec2 position, int kind);
  void coinSound(ro::Vec2 position);
  void coinSound2(float dt);
  void appleAni(ro::Vec2 position);
  void goldAppleAni(ro::Vec2 position);
  void burst(std::string_view framePattern, ro::Vec2 position);

  // --- the run's replay (level_replay.cpp) ---------------------------------------------
  // At the run's first panel (built in stage tick `panelTick`): kept as the level's last run,
  // and as its best when it is.
  void keepRunReplay(std::int64_t panelTick);
  // A cleared run is all or nothing: left (the back key) or closed (the window, the script's
  // end) between its clear and its panel, it still keeps its best score and its replay, as the
  // panel would have. Before its clear it keeps nothing.
  void keepClearedRun();
  void onStageClosing() override { keepClearedRun(); }
  // The hash of what the play depends on, as the update leaves it (StateDigest).
  std::uint64_t playStateHash() const;

  // --- effects (level_effects.cpp) -----------------------------------------------------
  void targetCenter();
  void targetCenter2();
  void initSnow(float dt);
  void initHit();
  void initHit2();
  // Plays an effect once, at unit pitch and gain, only while sound is on.
  void playEffect(std::string_view path);
  void setLabelText(int tag, const std::string& text);

  const LevelRecord& level;
  Progress saved;

  SpriteList pipeHeads;
  SpriteList pipeBodies;
  SpriteList apples;
  SpriteList goldApples;
  SpriteList marks;
  ro::TouchListener touchListener;
  bool canShoot = true;
  int touchState = kNoTouchYet;  // or kTouchHeld, kTouchReleased
  float riseSpeed = 0;
  float fallSpeed = 0;
  bool shooterMoving = true;
  int score = 0;
  bool scrolling = true;
  float scrollSpeed = 1.5f;
  std::string pipeHeadImage;
  std::string pipeBodyImage;
  std::string backgroundImage;
  bool theme = false;         // purple pipes, bg3, the moon
  bool altTheme = false;      // default pipes, bg2 (dusk)
  bool defaultTheme = false;  // default pipes, bg
  bool gameOver = false;      // a shot hit a pipe; the next update ends the run
  bool appleMissed = false;   // an apple reached a check zone in this update
  std::shared_ptr<ro::Layer> effectLayer;
  bool cleared = false;
  int soundSetting = 0;
  int tryCount = 0;
  int bestScore = 0;
  OBB2 appleBox;
  OBB2 beamBox;

  std::vector<SpritePtr> struck;  // the apples one shot collected; reused from shot to shot
  RunRecorder recorder;
};

}  // namespace game
