#include "ro/bridge/bridge_overlay.h"

#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>

#include "bridge_test_support.h"
#include "ro/sdl/handles.h"
#include "ro/sdl/sdl_context.h"

namespace ro::bridge {
namespace {

constexpr SDL_Color kGame{200, 150, 90, 255};

// A software renderer on a surface of the window's output size, set up as SdlWindow sets its
// renderer: the 800 × 480 canvas as the logical size, letterboxed.
class OverlayDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(context.ok()) << *context.error(); }

  void makeOutput(int w, int h) {
    // pixel() and snapshot() read this memory directly; pixel() counts on the four bytes per pixel
    // chosen here.
    surface.reset(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    ASSERT_TRUE(surface);
    renderer.reset(SDL_CreateSoftwareRenderer(surface.get()));
    ASSERT_TRUE(renderer);
    SDL_RenderSetLogicalSize(renderer.get(), 800, 480);
    overlay = std::make_unique<BridgeOverlay>(*bridge, renderer.get(), RO_TEST_ASSET_DIR);
  }

  // The game's picture: black bars, the canvas in one colour.
  void drawGame() {
    SDL_SetRenderDrawColor(renderer.get(), 0, 0, 0, 255);
    SDL_RenderClear(renderer.get());
    SDL_SetRenderDrawColor(renderer.get(), game.r, game.g, game.b, 255);
    const SDL_Rect canvas{0, 0, 800, 480};
    SDL_RenderFillRect(renderer.get(), &canvas);
  }

  void drawFrame() {
    drawGame();
    overlay->draw();
    // SDL may queue draw commands, so the surface is sure to hold the frame only after the flush.
    SDL_RenderFlush(renderer.get());
  }

  SDL_Color pixel(int x, int y) const {
    // Rows are pitch bytes apart, which can be more than the width times 4.
    const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
    Uint32 value;
    SDL_memcpy(&value, row + x * 4, 4);
    SDL_Color c;
    SDL_GetRGBA(value, surface->format, &c.r, &c.g, &c.b, &c.a);
    return c;
  }

  // Pixels of the band that are nearly white: the text's fill.
  int whitePixels(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const SDL_Color c = pixel(x, y);
        // The game's colour (200, 150, 90) and the black bars both fall below 230, so neither is
        // counted as text.
        if (c.r > 230 && c.g > 230 && c.b > 230) ++n;
      }
    }
    return n;
  }

  std::string snapshot() const {
    // The length is given because pixel data holds zero bytes, which would otherwise end the
    // string early.
    return std::string(static_cast<const char*>(surface->pixels),
                       static_cast<std::size_t>(surface->pitch) * surface->h);
  }

  // Kept for looking at by eye when RO_BRIDGE_SHOTS names a folder.
  void keepShot(const char* name) const {
    if (const char* dir = std::getenv("RO_BRIDGE_SHOTS")) {
      IMG_SavePNG(surface.get(), (std::filesystem::path(dir) / name).c_str());
    }
  }

  SDL_Color game = kGame;
  // Declared first so that SDL starts before, and shuts down after, the surface, renderer and
  // overlay below.
  sdl::SdlContext context;
  testing::TempDir dir;
  testing::UtcTimeZone utc;
  std::time_t now = 1709647650;
  // The clock reads now at each call, so a test moves the bridge's time by changing that member.
  // dir and now stand above because the bridge is made from them.
  std::unique_ptr<DesktopBridge> bridge = std::make_unique<DesktopBridge>(DesktopBridgeOptions{
      .dataDir = dir.path(), .leaderboardId = "orchard-total-score", .leaderboard = {.now = [this] {
                                                                       return now;
                                                                     }}});
  sdl::SurfacePtr surface;
  sdl::RendererPtr renderer;
  std::unique_ptr<BridgeOverlay> overlay;
};

TEST_F(OverlayDrawingTest, DrawsNothingWhileNeitherIsShown) {
  makeOutput(800, 480);
  drawGame();
  SDL_RenderFlush(renderer.get());
  // The game alone is the reference: with neither banner nor leaderboard shown, the overlay must
  // leave every byte as it was.
  const std::string before = snapshot();
  drawFrame();
  EXPECT_EQ(snapshot(), before);
}

TEST_F(OverlayDrawingTest, TheBannerIsThePictureAtItsPlaceInWindowPixels) {
  sdl::SurfacePtr picture(
      IMG_Load((std::filesystem::path(RO_TEST_ASSET_DIR) / kBannerImage).c_str()));
  ASSERT_TRUE(picture);
  // Converted to the output's pixel format so that both sides are read in the same way and can be
  // compared exactly.
  sdl::SurfacePtr expected(SDL_ConvertSurfaceFormat(picture.get(), SDL_PIXELFORMAT_ARGB8888, 0));
  auto pictureAt = [&](int x, int y) {
    const auto* row = static_cast<const Uint8*>(expected->pixels) + y * expected->pitch;
    Uint32 value;
    SDL_memcpy(&value, row + x * 4, 4);
    SDL_Color c;
    SDL_GetRGBA(value, expected->format, &c.r, &c.g, &c.b, &c.a);
    return c;
  };

  struct Output {
    int w, h;
    int left, top;  // where the banner must be
  };
  // The places follow from a 320 x 50 banner: 1000 wide gives (1000 - 320) / 2 = 340 and 480 - 50
  // = 430; 800 high gives 750.
  for (const Output& out :
       {Output{800, 480, 240, 430}, Output{1000, 480, 340, 430}, Output{800, 800, 240, 750}}) {
    SCOPED_TRACE(std::to_string(out.w) + "x" + std::to_string(out.h));
    makeOutput(out.w, out.h);
    bridge->showBanner();
    drawFrame();
    // Points near two opposite corners, the centre and two between, relative to the picture, so
    // that a shifted or scaled banner shows up.
    for (const auto& [x, y] : {std::pair{2, 2}, std::pair{160, 25}, std::pair{317, 47},
                               std::pair{40, 30}, std::pair{250, 10}}) {
      const SDL_Color want = pictureAt(x, y);
      if (want.a != 255) continue;  // blended over the game; only opaque pixels are exact
      const SDL_Color got = pixel(out.left + x, out.top + y);
      EXPECT_EQ(got.r, want.r) << x << "," << y;
      EXPECT_EQ(got.g, want.g) << x << "," << y;
      EXPECT_EQ(got.b, want.b) << x << "," << y;
    }
    // Outside it, the game and the bars are as they were.
    const SDL_Color above = pixel(out.w / 2, out.top - 2);
    // On the first two outputs this point lies on the canvas; at 800 x 800 it is at y 748, in the
    // black bar below the canvas's end at 640. Hence either red value is right.
    EXPECT_TRUE(above.r == kGame.r || above.r == 0);
    keepShot(("banner-" + std::to_string(out.w) + "x" + std::to_string(out.h) + ".png").c_str());

    bridge->hideBanner();
    drawFrame();
    const SDL_Color hidden = pixel(out.left + 160, out.top + 25);
    EXPECT_TRUE(hidden.r == kGame.r || hidden.r == 0);
  }
}

TEST_F(OverlayDrawingTest, TheLeaderboardDimsTheGameAndListsTheBestFirst) {
  bridge->submitScore("orchard-total-score", 27);
  now += 86400;
  bridge->submitScore("orchard-total-score", 41);
  // A score for another board, which must not add a fourth row below.
  bridge->submitScore("someone-else", 99);
  bridge->submitScore("orchard-total-score", 3);
  makeOutput(1100, 600);  // scale 1.25, 50-pixel bars at the sides
  drawFrame();
  // Taken before the leaderboard opens, to compare with the same pixel afterwards. It is canvas
  // point ((550 - 50) / 1.25, 590 / 1.25) = (400, 472), near the lower edge.
  const SDL_Color lit = pixel(550, 590);
  bridge->showLeaderboards();
  drawFrame();
  keepShot("leaderboard.png");

  // The backdrop covers the game and the bars.
  const SDL_Color dim = pixel(550, 590);
  // The game's red is 200 and its green 150, so the dimmed pixel must stay below 100 and 75.
  EXPECT_LT(dim.r, lit.r / 2);
  EXPECT_LT(dim.g, lit.g / 2);
  EXPECT_GT(dim.r, 0);  // the game still shows through
  EXPECT_EQ(pixel(20, 300).r, 0);

  // Title, identifier and three rows; nothing below them but the closing hint.
  const float s = 1.25f;
  // Takes canvas heights and counts in window pixels: 25 to 80 becomes 31 to 100. The sides, 50
  // and 1050, are the canvas's edges.
  auto band = [&](float canvasY0, float canvasY1) {
    return whitePixels(50, static_cast<int>(canvasY0 * s), 1050, static_cast<int>(canvasY1 * s));
  };
  EXPECT_GT(band(25, 80), 1000) << "title";
  EXPECT_GT(band(85, 103), 100) << "identifier";
  for (int row = 0; row < 3; ++row) {
    // Rows are 29 points apart, so row 2 is looked for from 182 to 206.
    EXPECT_GT(band(124 + row * 29, 148 + row * 29), 200) << "row " << row;
  }
  // Starts at 211, where a fourth row would be.
  EXPECT_EQ(band(124 + 3 * 29, 430), 0) << "only three scores on this board";
  EXPECT_GT(band(445, 472), 50) << "closing hint";
}

TEST_F(OverlayDrawingTest, AnEmptyBoardSaysSo) {
  makeOutput(800, 480);
  bridge->showLeaderboards();
  drawFrame();
  keepShot("leaderboard-empty.png");
  // The scale is 1 here, so canvas points are window pixels.
  EXPECT_GT(whitePixels(200, 220, 600, 260), 300) << "no scores yet";
  // The band where the first score rows would stand.
  EXPECT_EQ(whitePixels(100, 124, 700, 210), 0);
}

// A server that has one board: ten players at the top, and this player twelfth.
class BoardServer final : public LeaderboardTransport {
 public:
  explicit BoardServer(std::string firstName = "Player 1") : firstName_(std::move(firstName)) {}
  HttpReply get(const std::string& url) override {
    std::string entries;
    const bool around = url.find("around=") != std::string::npos;
    for (int rank = around ? 10 : 1; rank <= (around ? 14 : 10); ++rank) {
      if (!entries.empty()) entries += ",";
      const std::string player = rank == 12 ? std::string(32, '0') : "p" + std::to_string(rank);
      const std::string name = rank == 1 ? firstName_ : "Player " + std::to_string(rank);
      entries += R"({"rank":)" + std::to_string(rank) + R"(,"player":")" + player +
                 R"(","name":")" + name + R"(","total":)" + std::to_string(50 - rank) + "}";
    }
    return {200, R"({"status":200,"players":40,"entries":[)" + entries + "]}"};
  }
  HttpReply postJson(const std::string&, const std::string&) override { return {200, "{}"}; }
  void cancel() override {}

 private:
  std::string firstName_;
};

TEST_F(OverlayDrawingTest, OnlineTheSharedBoardShowsTheTopAndTheNeighbourhood) {
  // Written before goOnline(), with the same id as BoardServer's rank 12.
  testing::writeFile(dir / "player.txt",
                     "id=" + std::string(32, '0') + "\nsecret=" + std::string(64, '1') + "\n");
  bridge->goOnline({.serverUrl = "http://127.0.0.1:1",
                    .playerName = "Me",
                    .transport = std::make_unique<BoardServer>()});
  makeOutput(800, 480);
  bridge->showLeaderboards();
  // The board may arrive after showLeaderboards() has returned, so this waits up to 500 times 2
  // ms, about a second, and the assertion reports one that never came.
  for (int i = 0; i < 500 && !bridge->onlineBoard(); ++i) SDL_Delay(2);
  ASSERT_TRUE(bridge->onlineBoard());
  drawFrame();
  keepShot("leaderboard-online.png");
  // Five of the top, a gap, the five around the player: eleven lines of 27 points from 132.
  for (int line = 0; line < 11; ++line) {
    const int least = line == 5 ? 1 : 30;  // the gap is a short "..."
    EXPECT_GE(whitePixels(100, 122 + line * 27, 700, 142 + line * 27), least) << "line " << line;
  }
  EXPECT_EQ(whitePixels(100, 122 + 11 * 27, 700, 440), 0) << "nothing below the player's five";
  EXPECT_GT(whitePixels(100, 445, 700, 472), 50) << "closing hint";
}

// The menu's how-to-play panel is a bright picture under the board's rows: the board has a card
// of its own, opaque, so nothing of the game shows between its letters.
TEST_F(OverlayDrawingTest, TheBoardsOwnCardHidesTheGameUnderItsRows) {
  game = {255, 255, 255, 255};
  bridge->submitScore("orchard-total-score", 27);
  makeOutput(800, 480);
  bridge->showLeaderboards();
  drawFrame();
  keepShot("leaderboard-on-white.png");
  for (const auto& [x, y] : {std::pair{150, 240}, {650, 140}, {400, 300}, {400, 445}}) {
    const SDL_Color c = pixel(x, y);
    EXPECT_EQ((std::array<int, 3>{c.r, c.g, c.b}), (std::array<int, 3>{43, 45, 66}))
        << "card at " << x << ", " << y;
  }
  const SDL_Color around = pixel(40, 240);
  EXPECT_LT(around.r, 128) << "dimmed beside the card";
  EXPECT_GT(around.r, 0) << "the game still shows there";
  EXPECT_GT(whitePixels(200, 124, 600, 148), 200) << "the row on the card";
}

// A name of 24 wide letters stops short of the total, cut with "..." after as many letters as
// fit, and at twice the window size it is cut after the same letter.
TEST_F(OverlayDrawingTest, AWideNameIsCutBeforeTheTotalTheSameWayAtAnyWindowSize) {
  testing::writeFile(dir / "player.txt",
                     "id=" + std::string(32, '0') + "\nsecret=" + std::string(64, '1') + "\n");
  bridge->goOnline({.serverUrl = "http://127.0.0.1:1",
                    .playerName = "Me",
                    .transport = std::make_unique<BoardServer>(std::string(24, 'W'))});
  bridge->showLeaderboards();
  for (int i = 0; i < 500 && !bridge->onlineBoard(); ++i) SDL_Delay(2);
  ASSERT_TRUE(bridge->onlineBoard());
  // The rightmost white column of the first row's name, in canvas points.
  auto nameEnd = [&](int scale) {
    makeOutput(800 * scale, 480 * scale);
    drawFrame();
    keepShot(("leaderboard-wide-name-" + std::to_string(scale) + "x.png").c_str());
    int last = -1;
    for (int x = 265 * scale; x < 520 * scale; ++x) {
      if (whitePixels(x, 124 * scale, x + 1, 141 * scale) > 0) last = x;
    }
    EXPECT_GT(whitePixels(530 * scale, 124 * scale, 562 * scale, 141 * scale), 20 * scale)
        << "the total";
    return static_cast<float>(last) / static_cast<float>(scale);
  };
  const float once = nameEnd(1), twice = nameEnd(2);
  EXPECT_GT(once, 400) << "as many letters as fit";
  EXPECT_LT(once, 470) << "short of the total's column";
  EXPECT_NEAR(twice, once, 8) << "cut after the same letter (a W is 17 wide)";
}

TEST_F(OverlayDrawingTest, TheGameDrawsOnItsCanvasAgainAfterTheOverlay) {
  makeOutput(1000, 480);
  bridge->showBanner();
  bridge->showLeaderboards();
  // An unusual colour, so that finding it again after draw() shows that the overlay restored it.
  SDL_SetRenderDrawColor(renderer.get(), 1, 2, 3, 4);
  overlay->draw();

  int w = 0, h = 0;
  SDL_RenderGetLogicalSize(renderer.get(), &w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 480);
  Uint8 r, g, b, a;
  SDL_GetRenderDrawColor(renderer.get(), &r, &g, &b, &a);
  EXPECT_EQ((std::array<int, 4>{r, g, b, a}), (std::array<int, 4>{1, 2, 3, 4}));
  // Canvas point (0, 0) of the logical space is window pixel (100, 0) again.
  SDL_SetRenderDrawBlendMode(renderer.get(), SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer.get(), 10, 250, 10, 255);
  // At 1000 wide the canvas starts at window x 100, so this covers 100 to 103. Pixel 101 is inside
  // it, and 98 lies in the left bar, which must stay untouched.
  const SDL_Rect corner{0, 0, 4, 4};
  SDL_RenderFillRect(renderer.get(), &corner);
  SDL_RenderFlush(renderer.get());
  EXPECT_EQ(pixel(101, 1).g, 250);
  EXPECT_NE(pixel(98, 1).g, 250);
}

}  // namespace
}  // namespace ro::bridge
