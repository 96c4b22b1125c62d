#include "ro/sdl/texture_cache.h"

#include <SDL2/SDL_image.h>

#include "quiet_stderr.h"
#include "ro/stderr_line.h"

namespace ro::sdl {

TextureCache::TextureCache(SDL_Renderer* renderer, std::filesystem::path assetRoot)
    : renderer_(renderer), root_(std::move(assetRoot)) {
  SurfacePtr pixel(SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888));
  if (pixel) {
    SDL_FillRect(pixel.get(), nullptr, SDL_MapRGBA(pixel->format, 255, 255, 255, 255));
    white_.reset(SDL_CreateTextureFromSurface(renderer_, pixel.get()));
  }
  if (white_) SDL_SetTextureBlendMode(white_.get(), SDL_BLENDMODE_BLEND);
}

TextureCache::Entry& TextureCache::entry(std::string_view path) {
  auto it = textures_.find(path);
  if (it != textures_.end()) return it->second;
  Entry made;
  const std::filesystem::path file = root_ / path;
  std::error_code ec;
  SurfacePtr surface;
  if (!std::filesystem::is_regular_file(file, ec)) {
    made.error = "cannot load image " + file.string() + ": no such file";
    return textures_.emplace(std::string(path), std::move(made)).first->second;
  }
  {
    QuietStderr quiet;  // a damaged PNG makes libpng print its own line
    surface.reset(IMG_Load(file.c_str()));
  }
  if (!surface) {
    made.error = "cannot load image " + file.string() + ": " + IMG_GetError();
  } else {
    made.texture.reset(SDL_CreateTextureFromSurface(renderer_, surface.get()));
    if (!made.texture) {
      made.error = "cannot make a texture of image " + file.string() + ": " + SDL_GetError();
    } else {
      SDL_SetTextureBlendMode(made.texture.get(), SDL_BLENDMODE_BLEND);
    }
  }
  return textures_.emplace(std::string(path), std::move(made)).first->second;
}

SDL_Texture* TextureCache::get(std::string_view path) {
  const bool known = textures_.find(path) != textures_.end();
  Entry& e = entry(path);
  if (!e.texture && !known) writeStderrLine(e.error);
  return e.texture.get();
}

std::optional<std::string> TextureCache::load(std::string_view path) {
  Entry& e = entry(path);
  if (e.texture) return std::nullopt;
  return e.error;
}

std::optional<std::string> TextureCache::preloadAll(std::span<const std::string_view> paths) {
  for (std::string_view path : paths) {
    if (auto error = load(path)) return error;
  }
  return std::nullopt;
}

std::optional<std::string> TextureCache::preloadAll(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    if (auto error = load(path)) return error;
  }
  return std::nullopt;
}

}  // namespace ro::sdl
