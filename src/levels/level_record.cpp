/*
 * Builds the ten level records from two name tables, the progress keys and the courses, and hands
 * them out by level number. The records are made once and shared by all callers.
 */
#include "levels/level_record.h"

#include <array>

namespace game {

namespace {

// Both name tables are read at level number minus one, so their order must follow the levels.
constexpr std::array<std::string_view, progress::kLevelCount> kSceneNames = {
    "GameScene",  "GameScene2", "GameScene3", "GameScene4", "GameScene5",
    "GameScene6", "GameScene7", "GameScene8", "GameScene9", "GameScene10"};
constexpr std::array<std::string_view, progress::kLevelCount> kLabels = {
    "LEVEL.1", "LEVEL.2", "LEVEL.3", "LEVEL.4", "LEVEL.5",
    "LEVEL.6", "LEVEL.7", "LEVEL.8", "LEVEL.9", "LEVEL.10"};

// Level 1 gets false for the three behaviour flags and the later levels true. The next level is n
// + 1, except that the last level gets 0.
std::array<LevelRecord, progress::kLevelCount> makeRecords() {
  std::array<LevelRecord, progress::kLevelCount> records{};
  for (int n = 1; n <= progress::kLevelCount; ++n) {
    const bool first = n == 1;
    records[static_cast<std::size_t>(n - 1)] = LevelRecord{
        .number = n,
        .sceneName = kSceneNames[static_cast<std::size_t>(n - 1)],
        .label = kLabels[static_cast<std::size_t>(n - 1)],
        .gameLevel = n,
        .bestScoreKey = progress::bestScore(n),
        .clearKey = progress::levelClear(n),
        .nextLevel = n < progress::kLevelCount ? n + 1 : 0,
        .drawsAssetSet = !first,
        .hidesBannerAtSetUp = !first,
        .blinksCrosshairOnPipeHit = !first,
        .course = courseOf(n),
    };
  }
  return records;
}

}  // namespace

const LevelRecord* levelRecord(int level) {
  // Static storage keeps the returned pointers valid between calls.
  static const std::array<LevelRecord, progress::kLevelCount> records = makeRecords();
  if (level < 1 || level > progress::kLevelCount) return nullptr;
  return &records[static_cast<std::size_t>(level - 1)];
}

}  // namespace game
