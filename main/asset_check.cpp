/*
 * Walks the manifest in order and stops at the first bad entry, returning its problem as one line.
 * An entry must be a regular file, then pass the check for its kind, and only then reaches the
 * optional deep check. checkOne gives just the end of the sentence, which checkAssets completes
 * with the asset's name and the folder.
 */
#include "asset_check.h"

#include <cstdio>

#include "ro/image.h"
#include "ro/sdl/asset_check.h"

namespace ro::app {

namespace {

std::string sizeText(Size s) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g x %g", static_cast<double>(s.w), static_cast<double>(s.h));
  return buf;
}

std::optional<std::string> checkOne(const game::AssetEntry& entry,
                                    const std::filesystem::path& file) {
  switch (entry.kind) {
    case game::AssetKind::Image: {
      const auto size = readPngSize(file);
      if (!size) return "is not a PNG image";
      if (size->w != entry.size.w || size->h != entry.size.h) {
        return "is " + sizeText(*size) + ", the game needs " + sizeText(entry.size);
      }
      return std::nullopt;
    }
    case game::AssetKind::Sound:
      if (!sdl::hasWavHeader(file)) return "is not a WAV sound (no RIFF/WAVE header)";
      return std::nullopt;
    // A font's content is not looked at here, so only a deep check can refuse one.
    case game::AssetKind::Font:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> checkAssets(std::span<const game::AssetEntry> manifest,
                                       const std::filesystem::path& root, const DeepCheck& deep) {
  for (const auto& entry : manifest) {
    const std::filesystem::path file = root / entry.path;
    std::error_code ec;
    const std::string name(entry.path);
    // With ec passed, a path that cannot be examined gives false instead of throwing, and is told
    // as missing.
    if (!std::filesystem::is_regular_file(file, ec)) {
      return "asset " + name + " is missing (looked in " + root.string() + ")";
    }
    if (auto problem = checkOne(entry, file)) {
      return "asset " + name + " " + *problem + " (in " + root.string() + ")";
    }
    if (deep) {
      if (auto problem = deep(root, entry)) return problem;
    }
  }
  return std::nullopt;
}

}  // namespace ro::app
