// What one level is: its number and names, its keys, where its clear leads, and the few
// behaviours by which levels 2 … 10 differ from level 1. The ten are rows of the level table
// (levels/level_table.h).
#pragma once

#include <span>
#include <string_view>

#include "levels/course.h"
#include "progress/keys.h"

namespace game {

struct LevelRecord {
  int number;                  // 1, 2 …: the row's place in the level table
  std::string_view sceneName;  // GameScene, GameScene2 … GameScene10
  std::string_view label;      // LEVEL.1 …
  int gameLevel;               // stored under GAMELEVEL at set-up, for the launcher's retry
  progress::Key bestScoreKey;
  progress::Key clearKey;
  int nextLevel;       // the clear panel's next-level button; 0 on the last level
  bool drawsAssetSet;  // else always the default look, without touching the generator
  bool hidesBannerAtSetUp;
  bool blinksCrosshairOnPipeHit;
  std::span<const CourseEntry> course;
};

}  // namespace game
