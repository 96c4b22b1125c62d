// Every key the game keeps in the key-value store, with its meaning. Each is defined once and
// no other code spells one: use these constants, or a level's own two keys from its row.
#pragma once

#include <string_view>

namespace game::progress {

struct Key {
  std::string_view name;
  constexpr bool operator==(const Key&) const = default;
};

// Number (1 … 10) of the level scene created last; the launcher reopens it on a retry.
inline constexpr Key kGameLevel{"GAMELEVEL"};
// Sum of the ten best scores, recomputed by the level select; submitted by the main menu.
inline constexpr Key kTopTotal{"L1TopTotal"};
// Sound effects: 0 on, 1 off. Written every frame by the main menu.
inline constexpr Key kSound{"SOUND"};
// Read by the main menu, never written; nothing depends on it.
inline constexpr Key kMusic{"MUSIC"};
// Attempts at the current level since the last clear, main menu or level select.
inline constexpr Key kTry{"TRY"};
// 1 once the main menu has made its first-run step.
inline constexpr Key kNew{"NEW"};
// Written 1 by the level select; nothing depends on it.
inline constexpr Key kNew2{"NEW2"};
// Only ever written as 0; nothing depends on them.
inline constexpr Key kHighScore{"HIGH_SCORE"};
inline constexpr Key kHighScore2{"HIGH_SCORE2"};

// Each level's own two keys, LV<n>CLEAR (1 once level n has been cleared) and its best score
// (NHIGH_SCORE for level 1, NHIGH_SCORE<n> after), are columns of its row in the level table
// (levels/level_table.h).

}  // namespace game::progress
