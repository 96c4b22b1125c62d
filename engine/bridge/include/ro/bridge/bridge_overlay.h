// Draws the desktop bridge over the game, in the window's own pixels: the house banner while it
// is shown, and the leaderboard (title, rank, score, date, on a card of its own over the dimmed
// game, in the game's font) while it is open. It holds textures of one renderer, so it must go
// before the renderer.
#pragma once

#include <SDL2/SDL.h>

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "ro/bridge/desktop_bridge.h"
#include "ro/sdl/font_cache.h"
#include "ro/sdl/text_textures.h"
#include "ro/sdl/texture_cache.h"

namespace ro::bridge {

inline constexpr std::string_view kBannerImage = "platform/banner.png";
inline constexpr std::string_view kOverlayFont = "Fonts/Ponderosa.ttf";

class BridgeOverlay {
 public:
  // `fonts` shared with the window saves opening the font twice; null opens its own.
  BridgeOverlay(const DesktopBridge& bridge, SDL_Renderer* renderer,
                std::filesystem::path assetRoot, std::shared_ptr<sdl::FontCache> fonts = nullptr);

  // For the window loop's overlay hook: after the game is drawn, before the frame is presented.
  // Leaves the renderer's logical size, viewport and draw state as it found them.
  void draw();

 private:
  struct Text {
    std::string_view text;
    float size;   // in canvas points; scaled to the output
    int outline;  // in canvas points
  };
  enum class Align { kLeft, kCentre, kRight };

  void drawBanner(int outputWidth, int outputHeight, float density);
  void drawLeaderboard(int outputWidth, int outputHeight);
  void drawLocalRows(const std::vector<LeaderboardEntry>& board);
  void drawOnlineRows(const OnlineBoard& board);
  // At (x, y) of the letterboxed canvas, y down from its top; x is the aligned edge or centre,
  // y the text's vertical centre.
  void drawText(const Text& text, float x, float y, Align align);
  // A row's name kept to its column (ro/bridge/fit_text.h).
  std::string fittedName(std::string_view name, float size, int outline);
  // A rectangle of the canvas (y down), in the output's pixels.
  void fillCanvasRect(const SDL_FRect& r, SDL_Color color);

  const DesktopBridge& bridge_;
  SDL_Renderer* renderer_;
  std::shared_ptr<sdl::FontCache> fonts_;
  sdl::TextureCache images_;
  sdl::TextTextureCache texts_;
  // The canvas as it lies in the output for this frame.
  float scale_ = 1;
  float originX_ = 0;
  float originY_ = 0;
};

}  // namespace ro::bridge
