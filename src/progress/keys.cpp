#include "progress/keys.h"

#include <array>

namespace game::progress {

namespace {
constexpr std::array<std::string_view, kLevelCount> kClearKeys = {
    "LV1CLEAR", "LV2CLEAR", "LV3CLEAR", "LV4CLEAR", "LV5CLEAR",
    "LV6CLEAR", "LV7CLEAR", "LV8CLEAR", "LV9CLEAR", "LV10CLEAR"};
constexpr std::array<std::string_view, kLevelCount> kBestKeys = {
    "NHIGH_SCORE",  "NHIGH_SCORE2", "NHIGH_SCORE3", "NHIGH_SCORE4", "NHIGH_SCORE5",
    "NHIGH_SCORE6", "NHIGH_SCORE7", "NHIGH_SCORE8", "NHIGH_SCORE9", "NHIGH_SCORE10"};

std::size_t index(int level) {
  // Callers pass level numbers from the level records; clamp rather than read out of range.
  if (level < 1) return 0;
  if (level > kLevelCount) return kLevelCount - 1;
  return static_cast<std::size_t>(level - 1);
}
}  // namespace

Key levelClear(int level) { return Key{kClearKeys[index(level)]}; }
Key bestScore(int level) { return Key{kBestKeys[index(level)]}; }

}  // namespace game::progress
