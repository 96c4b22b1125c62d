/*
 * Holds the three looks in a constant table that is indexed by the draw, and has the compiler
 * check each row's mark colour and moon against its theme flag.
 */
#include "levels/asset_sets.h"

#include <array>

namespace game {

namespace {

// A row's place is its draw number, so moving one changes the look a draw gives.
constexpr std::array<AssetSet, kAssetSetCount> kSets = {{
    {"image/pipe/default/head.png",
     "image/pipe/default/body.png",
     "image/bg/bg.png",
     ThemeFlag::Default,
     false,
     {255, 255, 255}},
    {"image/pipe/purple/head.png",
     "image/pipe/purple/body.png",
     "image/bg/bg3.png",
     ThemeFlag::Purple,
     true,
     {255, 255, 255}},
    {"image/pipe/default/head.png",
     "image/pipe/default/body.png",
     "image/bg/bg2.png",
     ThemeFlag::Dusk,
     false,
     {0, 0, 0}},
}};

// The level layer tints marks and raises the moon from its flags; keep the table honest.
constexpr bool flagsAgree(const AssetSet& s) {
  const auto tint = markTint(s.flag == ThemeFlag::Default, s.flag == ThemeFlag::Dusk,
                             s.flag == ThemeFlag::Purple);
  return tint && *tint == s.markColour && s.moon == (s.flag == ThemeFlag::Purple);
}
static_assert(flagsAgree(kSets[0]) && flagsAgree(kSets[1]) && flagsAgree(kSets[2]));

}  // namespace

const AssetSet& assetSet(int draw) {
  // A draw of -1 or 3 becomes 0 here, which keeps the index inside the table.
  if (draw < 0 || draw >= kAssetSetCount) draw = 0;
  return kSets[static_cast<std::size_t>(draw)];
}

}  // namespace game
