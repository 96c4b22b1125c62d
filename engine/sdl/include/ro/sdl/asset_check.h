// Start-up checks of asset files, so that a missing, truncated or wrong file is one clear line
// naming it before any window opens. Each returns the problem, or nothing when the file is fine.
// Needs an SdlContext (SDL_image, SDL_ttf).
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ro/geometry.h"

namespace ro::sdl {

// Decodes the image and compares its size in pixels with the one the game relies on.
std::optional<std::string> checkImage(const std::filesystem::path& assetRoot, std::string_view path,
                                      Size expected);

struct ImageToCheck {
  std::string_view path;
  Size expected;
};
// checkImage on every image, decoded on several threads at once (decoding is most of the
// window's start-up); the results in the order given, each the same as checkImage's.
std::vector<std::optional<std::string>> checkImages(const std::filesystem::path& assetRoot,
                                                    std::span<const ImageToCheck> images);
std::optional<std::string> checkFont(const std::filesystem::path& assetRoot, std::string_view path);
// Whether the file starts with a RIFF/WAVE header: the check of a sound that needs no mixer.
bool hasWavHeader(const std::filesystem::path& file);
// Decodes the sound when the mixer is open; without audio only the RIFF/WAVE header is read.
std::optional<std::string> checkSound(const std::filesystem::path& assetRoot,
                                      std::string_view path);

}  // namespace ro::sdl
