// The three looks a level can wear: pipe and background images, the theme flag that names the
// look, whether the moon is up, and the colour of the shot marks.
#pragma once

#include <optional>
#include <string_view>

#include "ro/geometry.h"

namespace game {

// Which of the level's three theme flags the look sets.
enum class ThemeFlag { Default, Purple, Dusk };  // defaultTheme, theme, altTheme

struct AssetSet {
  std::string_view pipeHeadImage;
  std::string_view pipeBodyImage;
  std::string_view backgroundImage;
  ThemeFlag flag;
  bool moon;
  ro::Color3 markColour;
};

inline constexpr int kAssetSetCount = 3;

// Draw 0 is the default look, 1 the purple night, 2 the dusk; anything else reads as 0.
const AssetSet& assetSet(int draw);

// The shot-mark tint the theme flags ask for; nothing leaves the image's own colours.
constexpr std::optional<ro::Color3> markTint(bool defaultTheme, bool altTheme, bool theme) {
  if (defaultTheme) return ro::Color3{255, 255, 255};
  if (altTheme) return ro::Color3{0, 0, 0};
  if (theme) return ro::Color3{255, 255, 255};
  return std::nullopt;
}

}  // namespace game
