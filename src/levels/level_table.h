// The levels, one row each: everything by which one level differs from another. The number of
// levels is the number of rows; the few lists that must keep pace with it (the scene types, the
// level select's copies and grid) check it at compile time.
#pragma once

#include <cstddef>
#include <iterator>
#include <span>
#include <string_view>

#include "levels/courses.h"
#include "levels/level_record.h"

namespace game {

// Level 1 is the level as first told; every later one draws its look, hides the banner at
// set-up and blinks the crosshair after a pipe hit.
constexpr LevelRecord levelRow(int number, std::string_view sceneName, std::string_view label,
                               std::string_view clearKey, std::string_view bestScoreKey,
                               int nextLevel, std::span<const CourseEntry> course) {
  const bool later = number > 1;
  return {.number = number,
          .sceneName = sceneName,
          .label = label,
          .gameLevel = number,
          .bestScoreKey = {bestScoreKey},
          .clearKey = {clearKey},
          .nextLevel = nextLevel,
          .drawsAssetSet = later,
          .hidesBannerAtSetUp = later,
          .blinksCrosshairOnPipeHit = later,
          .course = course};
}

// The keys are what saved files hold: a key, once given, stays. Next level 0: the last level.
inline constexpr LevelRecord kLevels[] = {
    // number, scene type, label, clear key, best-score key, next level, course
    levelRow(1, "GameScene", "LEVEL.1", "LV1CLEAR", "NHIGH_SCORE", 2, courses::kLevel1),
    levelRow(2, "GameScene2", "LEVEL.2", "LV2CLEAR", "NHIGH_SCORE2", 3, courses::kLevel2),
    levelRow(3, "GameScene3", "LEVEL.3", "LV3CLEAR", "NHIGH_SCORE3", 4, courses::kLevel3),
    levelRow(4, "GameScene4", "LEVEL.4", "LV4CLEAR", "NHIGH_SCORE4", 5, courses::kLevel4),
    levelRow(5, "GameScene5", "LEVEL.5", "LV5CLEAR", "NHIGH_SCORE5", 6, courses::kLevel5),
    levelRow(6, "GameScene6", "LEVEL.6", "LV6CLEAR", "NHIGH_SCORE6", 7, courses::kLevel6),
    levelRow(7, "GameScene7", "LEVEL.7", "LV7CLEAR", "NHIGH_SCORE7", 8, courses::kLevel7),
    levelRow(8, "GameScene8", "LEVEL.8", "LV8CLEAR", "NHIGH_SCORE8", 9, courses::kLevel8),
    levelRow(9, "GameScene9", "LEVEL.9", "LV9CLEAR", "NHIGH_SCORE9", 10, courses::kLevel9),
    levelRow(10, "GameScene10", "LEVEL.10", "LV10CLEAR", "NHIGH_SCORE10", 0, courses::kLevel10),
};

inline constexpr int kLevelCount = static_cast<int>(std::size(kLevels));

// Null outside 1 … kLevelCount.
constexpr const LevelRecord* levelRecord(int level) {
  if (level < 1 || level > kLevelCount) return nullptr;
  return &kLevels[level - 1];
}

// What the rest of the game takes for granted about the rows; a row that breaks it stops the
// build here rather than a player's save or run.
namespace level_table_check {

consteval bool numberedInOrder() {
  for (int i = 0; i < kLevelCount; ++i) {
    if (kLevels[i].number != i + 1 || kLevels[i].gameLevel != i + 1) return false;
  }
  return true;
}

template <auto Column>
consteval bool distinct() {
  for (std::size_t i = 0; i < std::size(kLevels); ++i) {
    for (std::size_t j = i + 1; j < std::size(kLevels); ++j) {
      if (kLevels[i].*Column == kLevels[j].*Column) return false;
    }
  }
  return true;
}

consteval bool nextLevelsExist() {
  for (const LevelRecord& level : kLevels) {
    if (level.nextLevel < 0 || level.nextLevel > kLevelCount) return false;
  }
  return true;
}

// Only the gold apple clears a level, and the clear must come after every apple is shot.
consteval bool everyCourseEndsOnItsOneGoldApple() {
  for (const LevelRecord& level : kLevels) {
    if (level.course.empty() || level.course.back().item != Item::GoldApple) return false;
    for (std::size_t i = 0; i + 1 < level.course.size(); ++i) {
      if (level.course[i].item == Item::GoldApple) return false;
    }
  }
  return true;
}

static_assert(numberedInOrder(), "rows are levels 1, 2 … in order");
static_assert(distinct<&LevelRecord::sceneName>(), "two levels share a scene type");
static_assert(distinct<&LevelRecord::label>(), "two levels share a label");
static_assert(distinct<&LevelRecord::clearKey>(), "two levels share a clear key");
static_assert(distinct<&LevelRecord::bestScoreKey>(), "two levels share a best-score key");
static_assert(nextLevelsExist(), "a next level that is not in the table");
static_assert(everyCourseEndsOnItsOneGoldApple(), "a course that does not end on its gold apple");

}  // namespace level_table_check

}  // namespace game
