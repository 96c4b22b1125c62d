#include "ro/sdl/texture_cache.h"

#include <SDL2/SDL_image.h>

#include <cmath>

#include "quiet_stderr.h"
#include "ro/stderr_line.h"
#include "software_renderer.h"

namespace ro::sdl {
namespace {

// The 32-bit layout with the same colour channels as `format` and alpha in the byte left over;
// unknown when `format` is not a 32-bit RGB layout.
Uint32 withAlpha(Uint32 format) {
  int bits = 0;
  Uint32 r = 0, g = 0, b = 0, a = 0;
  if (!SDL_PixelFormatEnumToMasks(format, &bits, &r, &g, &b, &a) || bits != 32) {
    return SDL_PIXELFORMAT_UNKNOWN;
  }
  return SDL_MasksToPixelFormatEnum(32, r, g, b, ~(r | g | b));
}

bool everyPixelOpaque(const SDL_Surface& argb) {
  for (int y = 0; y < argb.h; ++y) {
    const auto* row =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb.pixels) + y * argb.pitch);
    for (int x = 0; x < argb.w; ++x) {
      if ((row[x] & argb.format->Amask) != argb.format->Amask) return false;
    }
  }
  return true;
}

}  // namespace

TextureCache::TextureCache(SDL_Renderer* renderer, std::filesystem::path assetRoot,
                           Uint32 targetFormat)
    : renderer_(renderer), root_(std::move(assetRoot)) {
  if (isSoftwareRenderer(renderer_)) {
    if (targetFormat == SDL_PIXELFORMAT_UNKNOWN) {
      SDL_Window* window = SDL_RenderGetWindow(renderer_);
      targetFormat = window ? SDL_GetWindowPixelFormat(window) : Uint32{SDL_PIXELFORMAT_ARGB8888};
    }
    alphaFormat_ = withAlpha(targetFormat);
    if (alphaFormat_ != SDL_PIXELFORMAT_UNKNOWN) opaqueFormat_ = targetFormat;
  }
  SurfacePtr pixel(SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888));
  if (pixel) {
    SDL_FillRect(pixel.get(), nullptr, SDL_MapRGBA(pixel->format, 255, 255, 255, 255));
    white_.reset(SDL_CreateTextureFromSurface(renderer_, pixel.get()));
  }
  if (white_) SDL_SetTextureBlendMode(white_.get(), SDL_BLENDMODE_BLEND);
}

void TextureCache::makeTexture(SurfacePtr decoded, Entry& into) const {
  // Alpha as a channel of its own, whatever the PNG held (a palette, a transparent colour key).
  const Uint32 alpha =
      alphaFormat_ != SDL_PIXELFORMAT_UNKNOWN ? alphaFormat_ : Uint32{SDL_PIXELFORMAT_ARGB8888};
  SurfacePtr pixels(SDL_ConvertSurfaceFormat(decoded.get(), alpha, 0));
  if (!pixels) return;
  into.opaque = everyPixelOpaque(*pixels);
  into.w = decoded->w;
  into.h = decoded->h;
  // Each copy of a full-canvas picture is 1.5 MB, and the driver keeps one more: only one copy
  // is alive beside the driver's when the texture is made, not three.
  if (into.opaque && opaqueFormat_ != SDL_PIXELFORMAT_UNKNOWN && opaqueFormat_ != alpha) {
    pixels.reset();
    pixels.reset(SDL_ConvertSurfaceFormat(decoded.get(), opaqueFormat_, 0));
    if (!pixels) return;
  }
  decoded.reset();
  if (opaqueFormat_ == SDL_PIXELFORMAT_UNKNOWN) {
    // The renderer's own choice of layout; one with alpha takes these pixels as they are.
    into.texture.reset(SDL_CreateTextureFromSurface(renderer_, pixels.get()));
    if (into.texture) SDL_SetTextureBlendMode(into.texture.get(), SDL_BLENDMODE_BLEND);
  } else {
    into.texture = textureOf(*pixels);
  }
}

// On the software renderer a streaming texture is its surface, and locking it hands that surface
// over without a copy: the scaled and rotated copies are made from it.
TexturePtr TextureCache::textureOf(const SDL_Surface& pixels) const {
  TexturePtr texture(SDL_CreateTexture(renderer_, pixels.format->format,
                                       SDL_TEXTUREACCESS_STREAMING, pixels.w, pixels.h));
  if (!texture || SDL_UpdateTexture(texture.get(), nullptr, pixels.pixels, pixels.pitch) != 0) {
    return nullptr;
  }
  SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
  return texture;
}

bool TextureCache::withPixels(SDL_Texture* texture,
                              const std::function<void(SDL_Surface&)>& use) const {
  if (opaqueFormat_ == SDL_PIXELFORMAT_UNKNOWN || !texture) return false;
  Uint32 format = 0;
  int access = 0, w = 0, h = 0;
  if (SDL_QueryTexture(texture, &format, &access, &w, &h) != 0 ||
      access != SDL_TEXTUREACCESS_STREAMING) {
    return false;
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return false;
  SurfacePtr view(SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, pitch, format));
  if (view) use(*view);
  SDL_UnlockTexture(texture);
  return view != nullptr;
}

void TextureCache::makeScaled(Entry& e, SDL_FPoint scale) const {
  e.scaled.reset();
  e.scaledFor = scale;
  const int w = static_cast<int>(std::lround(static_cast<float>(e.w) * scale.x));
  const int h = static_cast<int>(std::lround(static_cast<float>(e.h) * scale.y));
  if (w <= 0 || h <= 0) return;
  withPixels(e.texture.get(), [&](SDL_Surface& source) {
    SurfacePtr stretched(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, source.format->format));
    // Stretched as SDL's own scaled copy of the texture would stretch it, in every frame: with
    // the texture's filter (the window's is linear).
    SDL_ScaleMode mode = SDL_ScaleModeNearest;
    SDL_GetTextureScaleMode(e.texture.get(), &mode);
    if (!stretched) return;
    const int stretchedOk = mode == SDL_ScaleModeNearest
                                ? SDL_SoftStretch(&source, nullptr, stretched.get(), nullptr)
                                : SDL_SoftStretchLinear(&source, nullptr, stretched.get(), nullptr);
    if (stretchedOk != 0) return;
    e.scaled = textureOf(*stretched);
    e.scaledW = w;
    e.scaledH = h;
  });
}

TextureCache::Texture TextureCache::lookupScaled(std::string_view path, SDL_FPoint scale) {
  if (opaqueFormat_ == SDL_PIXELFORMAT_UNKNOWN || (scale.x == 1 && scale.y == 1)) {
    return lookup(path);
  }
  const Texture own = lookup(path);
  if (!own.texture) return own;
  Entry& e = textures_.find(path)->second;
  if (e.scaledFor.x != scale.x || e.scaledFor.y != scale.y) {
    if (!e.scaled) ++scaledCount_;
    makeScaled(e, scale);
    if (!e.scaled) --scaledCount_;
  }
  if (!e.scaled) return own;  // drawn from its own texture, scaled by SDL
  e.scaledUsed = frame_;
  return {e.scaled.get(), e.opaque, e.scaledW, e.scaledH, scale};
}

void TextureCache::endFrame() {
  ++frame_;
  if (scaledCount_ == 0) return;
  for (auto& [path, e] : textures_) {
    if (e.scaled && frame_ - e.scaledUsed > kKeepScaledFrames) {
      e.scaled.reset();
      e.scaledFor = {0, 0};
      --scaledCount_;
    }
  }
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
    makeTexture(std::move(surface), made);
    if (!made.texture) {
      made.error = "cannot make a texture of image " + file.string() + ": " + SDL_GetError();
    }
  }
  return textures_.emplace(std::string(path), std::move(made)).first->second;
}

void TextureCache::adopt(std::string_view path, SurfacePtr decoded) {
  if (!decoded || textures_.find(path) != textures_.end()) return;
  Entry made;
  makeTexture(std::move(decoded), made);
  if (!made.texture) return;  // the file is read again at its first use
  textures_.emplace(std::string(path), std::move(made));
}

TextureCache::Texture TextureCache::lookup(std::string_view path) {
  // Every image a draw meets is looked up: a known one is found once, not twice.
  const auto it = textures_.find(path);
  const bool known = it != textures_.end();
  const Entry& e = known ? it->second : entry(path);
  if (!e.texture && !known) writeStderrLine(e.error);
  return {e.texture.get(), e.opaque, e.w, e.h};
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
