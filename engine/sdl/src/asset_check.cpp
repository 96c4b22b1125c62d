#include "ro/sdl/asset_check.h"

#include <SDL2/SDL_image.h>
#include <SDL2/SDL_mixer.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <fstream>

#include "quiet_stderr.h"
#include "ro/image.h"
#include "ro/sdl/handles.h"
#include "ro/sound_file.h"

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

std::optional<std::string> wrongSize(const std::filesystem::path& file, long w, long h,
                                     Size expected) {
  if (std::lround(expected.w) == w && std::lround(expected.h) == h) return std::nullopt;
  return "image " + file.string() + " is " + std::to_string(w) + " x " + std::to_string(h) +
         ", expected " + whole(expected.w) + " x " + whole(expected.h);
}

// The caller keeps stderr quiet: a damaged PNG makes libpng print its own line.
CheckedImage checkImageQuietly(const std::filesystem::path& assetRoot, std::string_view path,
                               Size expected, bool keep) {
  const std::filesystem::path file = assetRoot / path;
  if (auto error = missing("image", file)) return {error, nullptr};
  // A 1.5 MB file may hold a 20000 × 20000 picture: 1.6 GB and seconds to decode, all to learn
  // what its header says. What is not a PNG at all is left to the decoder to name.
  if (const auto size = readPngSize(file)) {
    if (auto error = wrongSize(file, std::lround(size->w), std::lround(size->h), expected)) {
      return {error, nullptr};
    }
  }
  SurfacePtr surface(IMG_Load(file.c_str()));
  if (!surface) return {"cannot load image " + file.string() + ": " + IMG_GetError(), nullptr};
  if (auto error = wrongSize(file, surface->w, surface->h, expected)) return {error, nullptr};
  return {std::nullopt, keep ? std::move(surface) : nullptr};
}

}  // namespace

std::optional<std::string> checkImage(const std::filesystem::path& assetRoot, std::string_view path,
                                      Size expected) {
  QuietStderr quiet;
  return checkImageQuietly(assetRoot, path, expected, false).problem;
}

std::vector<CheckedImage> checkImages(const std::filesystem::path& assetRoot,
                                      std::span<const ImageToCheck> images) {
  return checkImagesWhile(assetRoot, images, nullptr);
}

std::vector<CheckedImage> checkImagesWhile(const std::filesystem::path& assetRoot,
                                           std::span<const ImageToCheck> images,
                                           const std::function<void()>& meanwhile) {
  std::vector<CheckedImage> results(images.size());
  // One quiet stderr for all: it is process-wide, and the workers never touch it.
  QuietStderr quiet;
  // The largest first, so that no thread is left with a big one at the end.
  std::vector<std::size_t> order(images.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return images[a].expected.w * images[a].expected.h >
           images[b].expected.w * images[b].expected.h;
  });
  struct Work {
    const std::filesystem::path& root;
    std::span<const ImageToCheck> images;
    const std::vector<std::size_t>& order;
    std::vector<CheckedImage>& results;
    std::atomic<std::size_t> next = 0;
    void run() {
      for (std::size_t k = next++; k < order.size(); k = next++) {
        const std::size_t i = order[k];
        results[i] = checkImageQuietly(root, images[i].path, images[i].expected, images[i].keep);
      }
    }
  } work{assetRoot, images, order, results};
  // SDL finds out what the processor can do on first need, without a lock, and a thread that
  // meets another doing it may keep "nothing" for good (the audio converters then find no SSE2
  // and no sound loads). Found out here, before any worker starts.
  SDL_HasSSE2();
  SDL_SIMDGetAlignment();
  // SDL's own threads: SDL keeps an error message per thread, freed when an SDL thread ends.
  // Eight in all, this one included, take the game's check from about 100 ms to 20; more gain
  // little. This one joins them once it has done its own work.
  const int helpers = std::clamp(SDL_GetCPUCount(), 1, 8) - 1;
  std::vector<SDL_Thread*> threads;
  for (int t = 0; t < helpers && static_cast<std::size_t>(t) + 1 < images.size(); ++t) {
    SDL_Thread* thread = SDL_CreateThread(
        [](void* w) {
          static_cast<Work*>(w)->run();
          return 0;
        },
        "image check", &work);
    if (thread) threads.push_back(thread);  // without it this thread does that share
  }
  if (meanwhile) meanwhile();
  work.run();
  for (SDL_Thread* thread : threads) SDL_WaitThread(thread, nullptr);
  return results;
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
  if (!hasWavHeader(file)) return "cannot load sound " + file.string() + ": not a RIFF/WAVE file";
  if (mixerOpen()) {
    ChunkPtr chunk(Mix_LoadWAV(file.c_str()));
    if (!chunk) return "cannot load sound " + file.string() + ": " + Mix_GetError();
  }
  return std::nullopt;
}

}  // namespace ro::sdl
