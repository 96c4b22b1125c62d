// Start-up checks of asset files, so that a missing, truncated or wrong file is one clear line
// naming it before any window opens. Each returns the problem, or nothing when the file is fine.
// Needs an SdlContext (SDL_image, SDL_ttf).
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ro/geometry.h"
#include "ro/sdl/handles.h"

namespace ro::sdl {

// Compares the size in the image's header with the one the game relies on, and only then
// decodes it: a picture of the wrong size is refused before its pixels take any memory.
std::optional<std::string> checkImage(const std::filesystem::path& assetRoot, std::string_view path,
                                      Size expected);

struct ImageToCheck {
  std::string_view path;
  Size expected;
  bool keep = false;  // hand the decoded picture back, so that it is not decoded again
};
struct CheckedImage {
  std::optional<std::string> problem;  // checkImage's
  SurfacePtr decoded;                  // when kept and good
};
// checkImage on every image, decoded on several threads at once (decoding is most of the
// window's start-up); the results in the order given.
std::vector<CheckedImage> checkImages(const std::filesystem::path& assetRoot,
                                      std::span<const ImageToCheck> images);
// The same, with `meanwhile` run on the calling thread while the images decode on others (the
// window's start-up opens the display then). All of it is one quiet spell of stderr, so what the
// platform's libraries print meanwhile is kept from the player too: a line of our own that
// `meanwhile` must tell is told after.
std::vector<CheckedImage> checkImagesWhile(const std::filesystem::path& assetRoot,
                                           std::span<const ImageToCheck> images,
                                           const std::function<void()>& meanwhile);
std::optional<std::string> checkFont(const std::filesystem::path& assetRoot, std::string_view path);
// Decodes the sound when the mixer is open; without audio only the RIFF/WAVE header is read.
std::optional<std::string> checkSound(const std::filesystem::path& assetRoot,
                                      std::string_view path);

}  // namespace ro::sdl
