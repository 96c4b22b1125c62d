// Label text: the measurer's sizes and the rendered white-over-black-outline textures.
#include <cmath>
#include <string>
#include <vector>

#include "ro/sdl/offscreen_canvas.h"
#include "ro/sdl/text_measurer.h"
#include "ro/sdl/text_textures.h"
#include "sdl_fixture.h"

namespace ro::sdl::test {
namespace {

// Only the text is required. The defaults give the fixture font at size 24 without an outline, so
// a test spells out just what it varies.
TextStyle style(std::string text, float size = 24, int outline = 0,
                std::string font = "Fonts/Test.ttf") {
  return TextStyle{std::move(font), size, outline, std::move(text)};
}

// The test framework builds a new fixture for each test, so each one starts with a measurer of its
// own.
class TextTest : public SdlTest {
 protected:
  SdlTextMeasurer measurer{fixtureAssets()};
};

TEST_F(TextTest, WidthGrowsWithTheTextAndHeightFollowsTheFontSize) {
  const Size one = measurer.measure(style("1"));
  const Size two = measurer.measure(style("12"));
  const Size words = measurer.measure(style("ATTEMPT 12"));
  EXPECT_GT(one.w, 0);
  EXPECT_GT(two.w, one.w);
  EXPECT_GT(words.w, two.w);
  // The height belongs to the font and its size, not to the characters, so a label keeps its
  // height as its number grows.
  EXPECT_EQ(one.h, two.h);
  EXPECT_GT(measurer.measure(style("12", 48)).h, two.h);
}

TEST_F(TextTest, AnOutlineAddsTwiceItsWidthEachWay) {
  for (const char* text : {"0", "Score 120", "LEVEL 10"}) {
    const Size plain = measurer.measure(style(text));
    for (int w : {1, 2, 3, 5}) {
      const Size outlined = measurer.measure(style(text, 24, w));
      // The outline surrounds the whole text once, not each letter, so the length of the text does
      // not matter. An outline of 3 adds 6 to the width and 6 to the height.
      EXPECT_EQ(outlined.w, plain.w + 2 * w) << text << " outline " << w;
      EXPECT_EQ(outlined.h, plain.h + 2 * w) << text << " outline " << w;
    }
  }
}

TEST_F(TextTest, EmptyTextMeasuresNothing) {
  EXPECT_EQ(measurer.measure(style("")).w, 0);
  // Empty text stays at zero even with an outline; adding twice the width here would give a height
  // of 4.
  EXPECT_EQ(measurer.measure(style("", 24, 2)).h, 0);
}

TEST_F(TextTest, AMissingFontMeasuresNothingAndSaysSoOnce) {
  ::testing::internal::CaptureStderr();
  const Size a = measurer.measure(style("12", 24, 0, "Fonts/Missing.ttf"));
  // A different text with the same font, so the single message has to be tied to the font and not
  // to the string being measured.
  const Size b = measurer.measure(style("123", 24, 0, "Fonts/Missing.ttf"));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(a.w, 0);
  EXPECT_EQ(b.w, 0);
  EXPECT_NE(err.find("Fonts/Missing.ttf"), std::string::npos) << err;
  // The first and the last match are at the same place, so the phrase is not repeated.
  EXPECT_EQ(err.find("cannot load font"), err.rfind("cannot load font")) << err;
  // The first newline is also the last character, which means exactly one complete line.
  EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
}

TEST_F(TextTest, OneFontObjectPerSizeAndOutline) {
  FontCache& fonts = *measurer.fonts();
  TTF_Font* plain = fonts.get("Fonts/Test.ttf", 24);
  // SDL_ttf keeps the outline as a setting of the font object. If both styles shared one object,
  // setting the outline for one would change the size and look of the other.
  TTF_Font* outlined = fonts.get("Fonts/Test.ttf", 24, 2);
  EXPECT_NE(plain, outlined);
  EXPECT_EQ(TTF_GetFontOutline(plain), 0);
  EXPECT_EQ(TTF_GetFontOutline(outlined), 2);
  // Asking again after the outlined font was made must give the same pointer, still without an
  // outline.
  EXPECT_EQ(fonts.get("Fonts/Test.ttf", 24), plain);
  EXPECT_NE(fonts.get("Fonts/Test.ttf", 30), plain);
}

// Measures and draws with the same font cache, the one owned by the canvas's drawer, so a measured
// size and a rendered texture come from the same font objects.
class TextTextureTest : public SdlTest {
 protected:
  TextTextureTest() : canvas(fixtureAssets()), measurer(canvas.drawer().fonts()) {}

  // Draws the text's quad with its bottom-left corner at (x, y) over a green canvas.
  Size drawLabel(const TextStyle& text, float x, float y) {
    const Size size = measurer.measure(text);
    DrawQuad q;
    q.source = DrawQuad::Source::Text;
    // The quad points at the caller's text. It is drawn before this method returns, so even a
    // temporary passed in lives long enough.
    q.text = &text;
    // The corners run counter-clockwise from the bottom left with y pointing up, while the pixel
    // rows read back later count down from the top.
    q.corners[0] = {x, y};
    q.corners[1] = {x + size.w, y};
    q.corners[2] = {x + size.w, y + size.h};
    q.corners[3] = {x, y + size.h};
    DrawList list;
    list.clearColor = {0, 160, 0};
    list.quads.push_back(q);
    canvas.draw(list);
    return size;
  }

  // Must stay declared before the measurer, which is built from this canvas's fonts; members are
  // constructed in the order of their declaration.
  OffscreenCanvas canvas;
  SdlTextMeasurer measurer;
};

// The three colour tests leave gaps between them, so a blended edge pixel may match none. The
// background (0, 160, 0) is green and, with 160 well above 60, not dark.
bool isGreen(SDL_Color c) { return c.r < 40 && c.g > 120 && c.b < 40; }
bool isWhite(SDL_Color c) { return c.r > 235 && c.g > 235 && c.b > 235; }
bool isDark(SDL_Color c) { return c.r < 60 && c.g < 60 && c.b < 60; }

TEST_F(TextTextureTest, TextureHasTheMeasuredSize) {
  for (int outline : {0, 3}) {
    const TextStyle text = style("Robo 42", 30, outline);
    SDL_Texture* texture = canvas.drawer().texts().get(text);
    ASSERT_TRUE(texture);
    int w = 0, h = 0;
    // Asks SDL for the real texture size. A difference from the measurer would make the text
    // stretch or shrink when drawn into a quad of the measured size.
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    const Size measured = measurer.measure(text);
    EXPECT_EQ(w, measured.w);
    EXPECT_EQ(h, measured.h);
  }
}

TEST_F(TextTextureTest, WhiteGlyphsSitInsideABlackOutline) {
  const TextStyle text = style("808", 60, 4);
  const Size size = drawLabel(text, 100, 100);
  // Surface rows of the label: from 480 − (100 + h) to 480 − 100.
  const int top = 480 - 100 - static_cast<int>(size.h), bottom = 480 - 100;
  int white = 0, dark = 0, rowsWithInk = 0;
  for (int y = top; y < bottom; ++y) {
    // The first and last columns in this row that are not background; -1 means none has been found
    // yet.
    int first = -1, last = -1;
    for (int x = 100; x < 100 + static_cast<int>(size.w); ++x) {
      const SDL_Color c = canvas.pixel(x, y);
      white += isWhite(c);
      dark += isDark(c);
      if (!isGreen(c)) {
        if (first < 0) first = x;
        last = x;
      }
    }
    // A row without ink has no edges to look at, and reading column -1 would be meaningless.
    if (first < 0) continue;
    ++rowsWithInk;
    // Seen from outside, every stroke starts and ends with the outline.
    EXPECT_FALSE(isWhite(canvas.pixel(first, y))) << "row " << y << " starts white";
    EXPECT_FALSE(isWhite(canvas.pixel(last, y))) << "row " << y << " ends white";
  }
  // These minimums keep the test from passing on an empty picture, where no row would reach the
  // edge checks.
  EXPECT_GT(rowsWithInk, 20);
  EXPECT_GT(white, 200);
  EXPECT_GT(dark, 200);
  // Nothing outside the label's rectangle.
  EXPECT_TRUE(isGreen(canvas.pixel(98, (top + bottom) / 2)));
  // The label's last column is 99 + w, so this looks just past its right edge, as column 98 does
  // on the left.
  EXPECT_TRUE(isGreen(canvas.pixel(102 + static_cast<int>(size.w), (top + bottom) / 2)));
}

TEST_F(TextTextureTest, WithoutOutlineTheTextIsWhiteOnly) {
  const Size size = drawLabel(style("808", 60, 0), 100, 100);
  int white = 0, dark = 0;
  for (int y = 480 - 100 - static_cast<int>(size.h); y < 380; ++y) {
    for (int x = 100; x < 100 + static_cast<int>(size.w); ++x) {
      white += isWhite(canvas.pixel(x, y));
      dark += isDark(canvas.pixel(x, y));
    }
  }
  EXPECT_GT(white, 200);
  // Smoothed glyph edges mix white with the green background, so their green part stays near 160
  // or above and cannot count as dark.
  EXPECT_EQ(dark, 0);
}

TEST_F(TextTextureTest, EmptyTextHasNoTexture) {
  EXPECT_EQ(canvas.drawer().texts().get(style("")), nullptr);
  // Empty text leaves no entry behind either, so it takes no room in the cache.
  EXPECT_EQ(canvas.drawer().texts().size(), 0u);
}

TEST_F(TextTextureTest, TextsNotDrawnForAWhileAreDropped) {
  TextTextureCache& texts = canvas.drawer().texts();
  const TextStyle kept = style("ATTEMPT 3");
  for (int score = 0; score < 50; ++score) {
    texts.get(style(std::to_string(score)));
    // Asked for in each frame, as a label that stays on screen would be, while each score is used
    // in one frame only.
    texts.get(kept);
    texts.endFrame();
  }
  // Fifty scores and the kept text: none has been unused for long enough to be dropped.
  EXPECT_EQ(texts.size(), 51u);
  // Runs past kKeepFrames with a margin of 60 frames, so even the last score, used just before
  // this loop, is out of date.
  for (std::uint64_t frame = 0; frame < TextTextureCache::kKeepFrames + 60; ++frame) {
    texts.get(kept);
    texts.endFrame();
  }
  EXPECT_EQ(texts.size(), 1u);
}

TEST_F(TextTextureTest, NeverHoldsMoreThanTheCap) {
  TextTextureCache& texts = canvas.drawer().texts();
  // endFrame is not called here, so no text grows old and the limit has to be enforced as textures
  // are added.
  for (std::size_t i = 0; i < TextTextureCache::kMaxEntries + 40; ++i) {
    // Reaching the cap must not refuse a new text: the 40 requests beyond it still get a texture,
    // and older entries make way.
    ASSERT_TRUE(texts.get(style(std::to_string(i))));
  }
  EXPECT_EQ(texts.size(), TextTextureCache::kMaxEntries);
}

}  // namespace
}  // namespace ro::sdl::test
