#include "ro/bridge/bridge_overlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "pixel_space.h"
#include "ro/bridge/banner_layout.h"
#include "ro/bridge/fit_text.h"

namespace ro::bridge {
namespace {

constexpr float kCanvasWidth = 800;
constexpr float kCanvasHeight = 480;
constexpr Uint8 kBackdropAlpha = 200;  // the game still shows through
// The board's own card under its rows, so no picture of the game (the menu's how-to-play panel)
// shows between the letters: opaque, in the game's outline colour, with a lighter edge.
constexpr SDL_FRect kCard{110, 8, 580, 462};  // canvas points, y down
constexpr float kCardEdge = 3;
constexpr SDL_Color kCardColor{43, 45, 66, 255};
constexpr SDL_Color kCardEdgeColor{120, 126, 168, 255};
// An online row's name starts here and may run this far: past it, a long name of wide letters
// would reach the total, whose right edge is kTotalRight. Room is left for nine digits.
constexpr float kNameLeft = 265;
constexpr float kNameWidth = 200;
constexpr float kTotalRight = 560;
constexpr SDL_Color kBannerFallback{46, 125, 50, 255};

SDL_Rect toSdl(const PixelRect& r) { return {r.x, r.y, r.w, r.h}; }

}  // namespace

// The bridge and the renderer are not owned and must outlive the overlay. texts_ is built from
// fonts_, so fonts_ has to be declared before it in the class.
BridgeOverlay::BridgeOverlay(const DesktopBridge& bridge, SDL_Renderer* renderer,
                             std::filesystem::path assetRoot, std::shared_ptr<sdl::FontCache> fonts)
    : bridge_(bridge),
      renderer_(renderer),
      fonts_(fonts ? std::move(fonts) : std::make_shared<sdl::FontCache>(assetRoot)),
      images_(renderer, assetRoot),
      texts_(renderer, fonts_) {}

void BridgeOverlay::draw() {
  const bool banner = bridge_.bannerShown();
  const bool board = bridge_.leaderboardOpen();
  if (!banner && !board) return;
  PixelSpace space(renderer_);
  if (space.width() <= 0 || space.height() <= 0) return;
  // The banner first: the leaderboard, like a system screen, covers everything.
  if (banner) drawBanner(space.width(), space.height(), space.density());
  if (board) drawLeaderboard(space.width(), space.height());
  texts_.endFrame();
}

void BridgeOverlay::drawBanner(int outputWidth, int outputHeight, float density) {
  const SDL_Rect at = toSdl(bannerRect(outputWidth, outputHeight, density));
  if (SDL_Texture* picture = images_.get(kBannerImage)) {
    SDL_RenderCopy(renderer_, picture, nullptr, &at);
    return;
  }
  // Without its picture the banner still takes its place, so the layout can be judged.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, kBannerFallback.r, kBannerFallback.g, kBannerFallback.b, 255);
  SDL_RenderFillRect(renderer_, &at);
  // The label grows with the bar: 20 at a height of kBannerHeight, 40 at twice that.
  const TextStyle style{std::string(kOverlayFont), 20.0f * at.h / kBannerHeight, 1, "ROBO ORCHARD"};
  if (SDL_Texture* label = texts_.get(style)) {
    int w = 0, h = 0;
    SDL_QueryTexture(label, nullptr, nullptr, &w, &h);
    const SDL_Rect labelAt{at.x + (at.w - w) / 2, at.y + (at.h - h) / 2, w, h};
    SDL_RenderCopy(renderer_, label, nullptr, &labelAt);
  }
}

void BridgeOverlay::drawLocalRows(const std::vector<LeaderboardEntry>& board) {
  if (board.empty()) {
    drawText({"no scores yet", 28, 2}, 400, 240, Align::kCentre);
  }
  // Ten rows 29 apart end at 136 + 9 * 29 = 397, clear of the closing line at 458.
  float y = 136;
  for (std::size_t i = 0; i < board.size(); ++i, y += 29) {
    const std::string rank = std::to_string(i + 1) + ".";
    const std::string score = std::to_string(board[i].score);
    drawText({rank, 22, 2}, 275, y, Align::kRight);
    drawText({score, 22, 2}, 395, y, Align::kRight);
    drawText({board[i].date, 22, 2}, 445, y, Align::kLeft);
  }
}

// The player's own rows are marked.
void BridgeOverlay::drawOnlineRows(const OnlineBoard& board) {
  if (board.top.empty()) drawText({"no scores yet", 28, 2}, 400, 240, Align::kCentre);
  float y = 132;
  for (const std::optional<OnlineEntry>& row : boardRows(board)) {
    if (!row) {
      drawText({"...", 20, 2}, 400, y, Align::kCentre);
    } else {
      drawText({std::to_string(row->rank) + ".", 20, 2}, 250, y, Align::kRight);
      const std::string name = (row->you ? "> " : "") + row->name;
      drawText({fittedName(name, 20, 2), 20, 2}, kNameLeft, y, Align::kLeft);
      drawText({std::to_string(row->total), 20, 2}, kTotalRight, y, Align::kRight);
    }
    y += 27;
  }
}

// Measured on the canvas, at the text's own point size, so a name is cut the same way at every
// window size.
std::string BridgeOverlay::fittedName(std::string_view name, float size, int outline) {
  TTF_Font* font = fonts_->get(kOverlayFont, size, outline);
  if (font == nullptr) return std::string(name);
  return fitToWidth(name, kNameWidth, [font](std::string_view line) {
    int w = 0, h = 0;
    return TTF_SizeUTF8(font, std::string(line).c_str(), &w, &h) == 0 ? static_cast<float>(w)
                                                                      : 0.0f;
  });
}

void BridgeOverlay::fillCanvasRect(const SDL_FRect& r, SDL_Color color) {
  const SDL_FRect at{originX_ + r.x * scale_, originY_ + r.y * scale_, r.w * scale_, r.h * scale_};
  SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
  SDL_RenderFillRectF(renderer_, &at);
}

void BridgeOverlay::drawLeaderboard(int outputWidth, int outputHeight) {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, kBackdropAlpha);
  SDL_RenderFillRect(renderer_, nullptr);

  // Laid out on the game's canvas, fitted to the output as the game is.
  scale_ = std::min(outputWidth / kCanvasWidth, outputHeight / kCanvasHeight);
  originX_ = (outputWidth - kCanvasWidth * scale_) / 2;
  originY_ = (outputHeight - kCanvasHeight * scale_) / 2;

  fillCanvasRect(kCard, kCardEdgeColor);
  fillCanvasRect(
      {kCard.x + kCardEdge, kCard.y + kCardEdge, kCard.w - 2 * kCardEdge, kCard.h - 2 * kCardEdge},
      kCardColor);

  drawText({"LEADERBOARD", 44, 3}, 400, 52, Align::kCentre);
  const std::string& id = bridge_.shownLeaderboardId();
  const auto online = bridge_.onlineBoard();
  drawText({boardHeading(id, online, bridge_.online()), 16, 2}, 400, 94, Align::kCentre);
  if (online) {
    drawOnlineRows(*online);
  } else {
    drawLocalRows(bridge_.leaderboard().best(id));
  }
  drawText({"tap to close", 16, 2}, 400, 458, Align::kCentre);
}

// Takes canvas coordinates: y is the text's vertical middle, x its left edge, centre or right edge
// depending on align. drawLeaderboard must have set scale_ and the origin first.
void BridgeOverlay::drawText(const Text& text, float x, float y, Align align) {
  if (text.text.empty()) return;
  // Rendered at the output's own size, so it is sharp on a high-DPI display.
  const TextStyle style{std::string(kOverlayFont), text.size * scale_,
                        std::max(1, static_cast<int>(std::lround(text.outline * scale_))),
                        std::string(text.text)};
  SDL_Texture* texture = texts_.get(style);
  if (texture == nullptr) return;
  int w = 0, h = 0;
  SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
  // Only the position is scaled here; w and h are already output pixels, because the text was
  // rendered at the scaled size.
  float left = originX_ + x * scale_;
  if (align == Align::kCentre) left -= w / 2.0f;
  if (align == Align::kRight) left -= static_cast<float>(w);
  const float top = originY_ + y * scale_ - h / 2.0f;
  const SDL_Rect at{static_cast<int>(std::lround(left)), static_cast<int>(std::lround(top)), w, h};
  SDL_RenderCopy(renderer_, texture, nullptr, &at);
}

}  // namespace ro::bridge
