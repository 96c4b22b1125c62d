/*
 * Decodes the manifest's images ahead of the start-up check and serves the outcome to it. The
 * constructor picks what is worth decoding, runWhile fills results_ in step with images_, and
 * check and handOver pair the two by index, so runWhile must come before either of them. The
 * manifest's own order is kept throughout.
 */
#include "image_decodes.h"

#include <algorithm>

#include "ro/image.h"

namespace ro::app {

ImageDecodes::ImageDecodes(std::span<const game::AssetEntry> manifest,
                           const std::filesystem::path& root,
                           std::span<const std::string_view> keep)
    : root_(root) {
  for (const auto& entry : manifest) {
    if (entry.kind != game::AssetKind::Image) continue;
    const auto size = readPngSize(root / entry.path);
    // An unreadable header or a differing size keeps the entry out: one listed as 64x64 whose file
    // says 64x32 never reaches images_, and check finds no result for it.
    if (!size || size->w != entry.size.w || size->h != entry.size.h) continue;
    const bool kept = std::find(keep.begin(), keep.end(), entry.path) != keep.end();
    images_.push_back({entry.path, entry.size, kept});
  }
}

void ImageDecodes::runWhile(const std::function<void()>& meanwhile) {
  results_ = sdl::checkImagesWhile(root_, images_, meanwhile);
}

game::DeepCheck ImageDecodes::check() const {
  return [this](const std::filesystem::path& root,
                const game::AssetEntry& entry) -> std::optional<std::string> {
    switch (entry.kind) {
      case game::AssetKind::Image:
        for (std::size_t i = 0; i < images_.size(); ++i) {
          if (images_[i].path == entry.path) return results_[i].problem;
        }
        return std::nullopt;  // its header was wrong, which the plain check has told
      case game::AssetKind::Font:
        return sdl::checkFont(root, entry.path);
      case game::AssetKind::Sound:
        break;
    }
    return std::nullopt;
  };
}

void ImageDecodes::handOver(sdl::TextureCache& textures) {
  for (std::size_t i = 0; i < images_.size(); ++i) {
    if (results_[i].decoded) textures.adopt(images_[i].path, std::move(results_[i].decoded));
  }
}

}  // namespace ro::app
