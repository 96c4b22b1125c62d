#include "ro/image.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <system_error>

namespace ro {

std::optional<Size> readPngSize(const std::filesystem::path& file) {
  // C's streams rather than C++'s: without iostreams the browser's wasm is a fifth smaller,
  // which a phone on a slow network waits for before the first frame.
  const std::unique_ptr<std::FILE, decltype(&std::fclose)> in(std::fopen(file.c_str(), "rb"),
                                                              &std::fclose);
  std::array<unsigned char, 24> head{};
  if (!in || std::fread(head.data(), 1, head.size(), in.get()) != head.size()) return std::nullopt;
  constexpr std::array<unsigned char, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  for (std::size_t i = 0; i < kSignature.size(); ++i) {
    if (head[i] != kSignature[i]) return std::nullopt;
  }
  if (head[12] != 'I' || head[13] != 'H' || head[14] != 'D' || head[15] != 'R') return std::nullopt;
  auto be32 = [&](std::size_t at) {
    return (std::uint32_t{head[at]} << 24) | (std::uint32_t{head[at + 1]} << 16) |
           (std::uint32_t{head[at + 2]} << 8) | std::uint32_t{head[at + 3]};
  };
  const std::uint32_t w = be32(16), h = be32(20);
  if (w == 0 || h == 0 || w > 0x7fffffff || h > 0x7fffffff) return std::nullopt;
  return Size{static_cast<float>(w), static_cast<float>(h)};
}

ImageCache::ImageCache(std::filesystem::path assetRoot) : root_(std::move(assetRoot)) {}

const ImageRef& ImageCache::get(std::string_view path) {
  auto it = images_.find(std::string(path));
  if (it != images_.end()) return it->second;
  auto image = std::make_shared<Image>();
  image->path = std::string(path);
  const std::filesystem::path file = root_ / image->path;
  if (auto size = readPngSize(file)) {
    image->size = *size;
    image->valid = true;
  } else if (tell_) {
    // The cache keeps the answer, so this is told once per file, not once per frame.
    std::error_code ec;
    tell_("cannot load image " + file.string() + ": " +
          (std::filesystem::exists(file, ec) ? "not a readable PNG" : "no such file"));
  }
  return images_.emplace(image->path, std::move(image)).first->second;
}

}  // namespace ro
