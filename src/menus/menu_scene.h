// The main menu: scrolling background, tutorial picture, start, rank and sound buttons.
#pragma once

#include "progress/progress.h"
#include "ro/engine.h"
#include "ro/input.h"
#include "ro/scene.h"

namespace game {

class MenuScene : public ro::Layer {
 public:
  explicit MenuScene(ro::Engine& engine);

  // A scene named "MenuScene" holding one set-up menu layer.
  static ro::ScenePtr createScene(ro::Engine& engine);

  // Button tags.
  static constexpr int kRankTag = 1;
  static constexpr int kStartTag = 2;
  static constexpr int kSoundTag = 4;
  static constexpr int kMusicTag = 5;

  static constexpr double kScrollSeconds = 13.0;
  static constexpr double kToLevelSelectFade = 1.0;
  static constexpr double kStartMusicDelay = 0.1;

 private:
  bool init();
  void initBG();
  void initUI();
  void update(float dt);
  void startMusic(float dt);
  void firstRun();
  bool onTouchBegan(const ro::Touch& touch);
  void onKeyReleased(ro::Key key);
  bool touched(int tag, ro::Vec2 at) const;

  ro::TouchListener touchListener;
  int soundSetting = 0;  // 0 effects on, 1 off; other stored values keep effects off
  int topTotal = 0;      // submitted to the leaderboard; fixed at creation
  int musicSetting = 0;
  // Set at set-up once streamed audio has been stopped; nothing clears it (see startMusic).
  bool musicStopped = false;
  Progress saved;
};

}  // namespace game
