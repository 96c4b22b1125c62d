// One SDL_Texture per image path for one renderer, decoded from assetRoot / path on first use,
// plus the 1 × 1 white texture that solid quads are drawn with.
#pragma once

#include <SDL2/SDL.h>

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ro/sdl/handles.h"

namespace ro::sdl {

class TextureCache {
 public:
  TextureCache(SDL_Renderer* renderer, std::filesystem::path assetRoot);

  // Null when the image cannot be loaded; the reason goes to stderr once per path.
  SDL_Texture* get(std::string_view path);
  // Loads the image now and hands back the reason when it cannot.
  std::optional<std::string> load(std::string_view path);
  // Loads every listed image up front; the first failure, naming the file.
  std::optional<std::string> preloadAll(std::span<const std::string_view> paths);
  std::optional<std::string> preloadAll(const std::vector<std::string>& paths);

  SDL_Texture* white() const { return white_.get(); }
  std::size_t size() const { return textures_.size(); }
  const std::filesystem::path& assetRoot() const { return root_; }

 private:
  struct Entry {
    TexturePtr texture;
    std::string error;  // why the texture is missing
  };
  // Transparent lookup, so a draw does not build a string per quad.
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  Entry& entry(std::string_view path);

  SDL_Renderer* renderer_;
  std::filesystem::path root_;
  TexturePtr white_;
  std::unordered_map<std::string, Entry, Hash, std::equal_to<>> textures_;
};

}  // namespace ro::sdl
