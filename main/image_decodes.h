// The window decodes every image once up front, so a file that only looks right is caught
// before the window shows rather than drawn as nothing. The images are decoded on threads of
// their own (one by one they took two thirds of the start-up), while the caller may do work that
// does not need them; the check then reads their results in the manifest's order, so the line
// told is the one a check in order would tell. An image whose header already shows it wrong is
// left to that check and never decoded.
#pragma once

#include <filesystem>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "app/asset_check.h"
#include "app/asset_manifest.h"
#include "ro/sdl/asset_check.h"
#include "ro/sdl/texture_cache.h"

namespace ro::app {

class ImageDecodes {
 public:
  // `keep`: the images whose decoded pictures are handed over to the window afterwards.
  ImageDecodes(std::span<const game::AssetEntry> manifest, const std::filesystem::path& root,
               std::span<const std::string_view> keep = {});

  // Decodes, while `meanwhile` (if any) runs on this thread.
  void runWhile(const std::function<void()>& meanwhile);

  // What decoding found, for the start-up check; used while this lives.
  game::DeepCheck check() const;

  // The kept pictures, for the window's textures.
  void handOver(sdl::TextureCache& textures);

 private:
  std::filesystem::path root_;
  std::vector<sdl::ImageToCheck> images_;
  std::vector<sdl::CheckedImage> results_;
};

}  // namespace ro::app
