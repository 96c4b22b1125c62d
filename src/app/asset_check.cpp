/*
 * Walks the manifest in order and stops at the first entry that is missing, fails the check for
 * its kind or is rejected by the caller's deep check. checkOne returns only the end of a sentence,
 * which checkAssets completes with the asset's name and folder.
 */
#include "app/asset_check.h"

#include <cstdio>

#include "ro/image.h"
#include "ro/sound_file.h"

namespace game {

namespace {

std::string sizeText(ro::Size s) {
  char buf[64];
  // %g drops needless zeros, so 64.0 by 32.5 reads "64 x 32.5".
  std::snprintf(buf, sizeof buf, "%g x %g", static_cast<double>(s.w), static_cast<double>(s.h));
  return buf;
}

std::optional<std::string> checkOne(const AssetEntry& entry, const std::filesystem::path& file) {
  switch (entry.kind) {
    case AssetKind::Image: {
      const auto size = ro::readPngSize(file);
      if (!size) return "is not a PNG image";
      if (size->w != entry.size.w || size->h != entry.size.h) {
        return "is " + sizeText(*size) + ", the game needs " + sizeText(entry.size);
      }
      return std::nullopt;
    }
    case AssetKind::Sound:
      if (!ro::hasWavHeader(file)) return "is not a WAV sound (no RIFF/WAVE header)";
      return std::nullopt;
    // Only existence is checked for a font; opening it is left to `deep`.
    case AssetKind::Font:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> checkAssets(std::span<const AssetEntry> manifest,
                                       const std::filesystem::path& root, const DeepCheck& deep) {
  for (const auto& entry : manifest) {
    const std::filesystem::path file = root / entry.path;
    std::error_code ec;
    const std::string name(entry.path);
    // With `ec` a failed lookup gives false instead of throwing, so it is reported as missing.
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

}  // namespace game
