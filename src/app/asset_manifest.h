// Every file the game names, with the size the game logic relies on. Start-up checks them all
// before the window opens, and a test checks that each exists, decodes and has its size.
#pragma once

#include <span>
#include <string_view>

#include "ro/geometry.h"

namespace game {

enum class AssetKind { Image, Sound, Font };

struct AssetEntry {
  std::string_view path;  // relative to the asset folder
  AssetKind kind;
  ro::Size size;  // images only
};

std::span<const AssetEntry> assetManifest();

// The images of the first picture the game shows from its start (the loading screen's title),
// which the window's start-up check keeps decoded for it.
std::span<const std::string_view> firstPictureImages();

}  // namespace game
