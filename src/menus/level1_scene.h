// The level select: the ten level numbers on their apples (each startable once the one before is
// cleared), the total of the best scores, and the extra button.
#pragma once

#include "progress/progress.h"
#include "ro/engine.h"
#include "ro/input.h"
#include "ro/scene.h"

namespace game {

class Level1Scene : public ro::Layer {
 public:
  explicit Level1Scene(ro::Engine& engine);

  // A scene named "Level1Scene" holding one set-up level-select layer.
  static ro::ScenePtr createScene(ro::Engine& engine);

  static constexpr int kTotalTag = 3;
  static constexpr int kExtraButtonTag = 7;
  // Level n's number carries tag n + kLevelTagBase.
  static constexpr int kLevelTagBase = 7;
  // The apple the background draws behind level n's number answers a touch as the number does:
  // a node of the apple's box, with tag n + kAppleTagBase, is the button the focus frames.
  static constexpr int kAppleTagBase = 17;
  static constexpr ro::Size kAppleSize{90, 100};
  // Where the number stands in its apple's box: the stem and leaf rise above it.
  static constexpr ro::Vec2 kAppleAnchor{0.5f, 0.39f};

  // Where level n's number stands: two rows of five, on the apples of the background.
  static ro::Vec2 numberPosition(int level);

  static constexpr double kToLevelFade = 3.0;
  static constexpr double kToMenuFade = 1.0;
  static constexpr double kComingSeconds = 0.5;

 private:
  bool init();
  void resetMarkers();
  void initGameData();
  void initBG();
  void totalScore();
  void showTScore();
  void initButton();
  void selectLevel();
  void addApple(int level);
  // On level n's number or on its apple.
  bool touchesLevel(int level, ro::Vec2 at) const;
  void levelOpacity();
  void initUnlock();
  bool onTouchBegan(const ro::Touch& touch);
  void onTouchEnded(const ro::Touch& touch);
  void onKeyReleased(ro::Key key);

  // Level 1 always; level n once level n − 1 reads exactly 1.
  bool unlocked(int level) const;
  // The copies of level n's keys, for walking the ten named members in a loop.
  using Member = int Level1Scene::*;
  static Member clearMember(int level);
  static Member bestMember(int level);
  int& lvClear(int level) { return this->*clearMember(level); }
  int lvClear(int level) const { return this->*clearMember(level); }
  int& nHighScore(int level) { return this->*bestMember(level); }
  void startLevel(int level);

  ro::TouchListener touchListener;
  int soundSetting = 0;
  int lvClear1 = 0, lvClear2 = 0, lvClear3 = 0, lvClear4 = 0, lvClear5 = 0;
  int lvClear6 = 0, lvClear7 = 0, lvClear8 = 0, lvClear9 = 0, lvClear10 = 0;
  int nHighScore1 = 0, nHighScore2 = 0, nHighScore3 = 0, nHighScore4 = 0, nHighScore5 = 0;
  int nHighScore6 = 0, nHighScore7 = 0, nHighScore8 = 0, nHighScore9 = 0, nHighScore10 = 0;
  int scoreSum = 0;
  int topTotal = 0;  // L1TopTotal as read back after saving scoreSum: the total shown
  Progress saved;
};

}  // namespace game
