// Images as the core knows them: a path and a size, read from the PNG header without decoding.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "ro/geometry.h"

namespace ro {

struct Image {
  std::string path;  // relative to the asset folder, as the game names it
  Size size;         // 0 × 0 when the file is missing or not a PNG
  bool valid = false;
};
using ImageRef = std::shared_ptr<const Image>;

// Width and height from a PNG file's IHDR chunk; nothing when the file is not a readable PNG.
std::optional<Size> readPngSize(const std::filesystem::path& file);

// One Image per path, so sprites and animations share them and switching frames costs nothing.
class ImageCache {
 public:
  explicit ImageCache(std::filesystem::path assetRoot);
  const ImageRef& get(std::string_view path);
  const std::filesystem::path& assetRoot() const { return root_; }

  // Where a file that cannot be read is told, once, in a line naming it; the game checks every
  // image before play, so such a file went missing or was damaged while it ran, and its sprites
  // draw as nothing. Told nowhere until a platform sets it (a tool may report it its own way).
  void tellUnreadable(std::function<void(std::string_view line)> tell) { tell_ = std::move(tell); }

 private:
  std::filesystem::path root_;
  std::unordered_map<std::string, ImageRef> images_;
  std::function<void(std::string_view)> tell_;
};

}  // namespace ro
