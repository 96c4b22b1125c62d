#include "ro/sdl/asset_check.h"

#include <SDL2/SDL_image.h>
#include <SDL2/SDL_mixer.h>
#include <SDL2/SDL_ttf.h>

#include <array>
#include <cmath>
#include <fstream>

#include "quiet_stderr.h"
#include "ro/sdl/handles.h"

namespace ro::sdl {
namespace {

std::optional<std::string> missing(const char* kind, const std::filesystem::path& file) {
  std::error_code ec;
  if (std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  return std::string("cannot load ") + kind + " " + file.string() + ": no such file";
}

std::string whole(float v) { return std::to_string(static_cast<long>(std::lround(v))); }

bool mixerOpen() {
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  return Mix_QuerySpec(&frequency, &format, &channels) != 0;
}

bool riffWave(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::array<char, 12> head{};
  if (!in.read(head.data(), head.size())) return false;
  return std::string_view(head.data(), 4) == "RIFF" &&
         std::string_view(head.data() + 8, 4) == "WAVE";
}

}  // namespace

std::optional<std::string> checkImage(const std::filesystem::path& assetRoot, std::string_view path,
                                      Size expected) {
  const std::filesystem::path file = assetRoot / path;
  if (auto error = missing("image", file)) return error;
  SurfacePtr surface;
  {
    QuietStderr quiet;  // a damaged PNG makes libpng print its own line
    surface.reset(IMG_Load(file.c_str()));
  }
  if (!surface) return "cannot load image " + file.string() + ": " + IMG_GetError();
  if (std::lround(expected.w) != surface->w || std::lround(expected.h) != surface->h) {
    return "image " + file.string() + " is " + std::to_string(surface->w) + " x " +
           std::to_string(surface->h) + ", expected " + whole(expected.w) + " x " +
           whole(expected.h);
  }
  return std::nullopt;
}

std::optional<std::string> checkFont(const std::filesystem::path& assetRoot,
                                     std::string_view path) {
  const std::filesystem::path file = assetRoot / path;
  if (auto error = missing("font", file)) return error;
  FontPtr font(TTF_OpenFont(file.c_str(), 12));
  if (!font) return "cannot load font " + file.string() + ": " + TTF_GetError();
  // A truncated file may open and fail only when its glyphs are read.
  SurfacePtr glyphs(TTF_RenderUTF8_Blended(font.get(), "Robo 0123", {255, 255, 255, 255}));
  if (!glyphs) return "cannot render font " + file.string() + ": " + TTF_GetError();
  return std::nullopt;
}

std::optional<std::string> checkSound(const std::filesystem::path& assetRoot,
                                      std::string_view path) {
  const std::filesystem::path file = assetRoot / path;
  if (auto error = missing("sound", file)) return error;
  if (!riffWave(file)) return "cannot load sound " + file.string() + ": not a RIFF/WAVE file";
  if (mixerOpen()) {
    ChunkPtr chunk(Mix_LoadWAV(file.c_str()));
    if (!chunk) return "cannot load sound " + file.string() + ": " + Mix_GetError();
  }
  return std::nullopt;
}

}  // namespace ro::sdl
