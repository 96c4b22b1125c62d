#include "ro/text/font_metrics.h"

#include <gtest/gtest.h>

#include "ro/text/metrics_text_measurer.h"

namespace ro::text {
namespace {

// 'A' and 'V' advance 10.5 pixels; 'V' starts left of its pen; "AV" kerns by −1.25 pixels; 'g'
// hangs 6 pixels below a line of 20 whose ascent is 16, 'T' rises 2 above it.
SizeMetrics smallFont() {
  SizeMetrics size;
  size.height = 20;
  size.ascent = 16;
  size.glyphs[U'A'] = {672, 0, 10, 12, 12};
  size.glyphs[U'V'] = {672, -1, 11, 12, 12};
  size.glyphs[U' '] = {320, 0, 0, 0, 0};
  size.glyphs[U'g'] = {640, 0, 10, 8, 18};
  size.glyphs[U'T'] = {640, 0, 10, 18, 18};
  size.kerning[{U'A', U'V'}] = -80;
  return size;
}

TEST(LayoutLine, SpansTheBitmapsAndThePen) {
  struct Case {
    const char* text;
    float width;
    float height = 20;
  };
  const Case cases[] = {
      {"A", 10},       // the bitmap
      {"AA", 21},      // the second pen at 10.5 floors to 10; the pen ends at 21
      {"AAA", 31},     // the third at 21, its bitmap ends at 31, the pen at 31.5
      {"V", 11},       // starts at −1, ends at 10: the line spans both
      {"AV", 19},      // kerned: the V's pen at 9.25 → 9, −1 → 8, + 11; the pen ends at 19.75
      {"A ", 15},      // a trailing space counts to the pen's end, 15.5 → 15
      {"  ", 10},      // spaces alone: only the pen
      {"Ag", 20, 26},  // 'g' starts 16 − 8 = 8 down and ends at 26, 6 below the line
      {"TA", 20, 22},  // 'T' starts 2 above it
      {"Tg", 20, 28},
  };
  for (const Case& c : cases) {
    const auto size = layoutLine(smallFont(), c.text);
    ASSERT_TRUE(size) << c.text;
    EXPECT_EQ(size->w, c.width) << c.text;
    EXPECT_EQ(size->h, c.height) << c.text;
  }
}

TEST(LayoutLine, UnknownCharacterEmptyOrBrokenTextHasNoSize) {
  for (const char* text : {"", "B", "A\xff", "A\xc3"}) {
    EXPECT_FALSE(layoutLine(smallFont(), text)) << text;
  }
}

TEST(FontMetricsFile, FormatsAndParsesBack) {
  FontMetrics metrics;
  metrics.sizes[15] = smallFont();
  metrics.sizes[40] = smallFont();
  metrics.sizes[40].height = 51;
  const auto parsed = parseFontMetrics(formatFontMetrics(metrics, "Small.ttf"));
  ASSERT_FALSE(parsed.error) << *parsed.error;
  EXPECT_EQ(parsed.metrics, metrics);
}

TEST(FontMetricsFile, FirstBadLineIsNamed) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"size 15 height 19 ascent 16\ng 65 1 2 3 4\n",
       "line 2: expected 'g CODE ADVANCE LEFT WIDTH TOP ROWS'"},
      {"g 65 1 2 3 4 5\n", "line 1: a glyph before any 'size'"},
      {"# comment\nk 1 2 3\n", "line 2: a kerning pair before any 'size'"},
      {"size 15 height 19\n", "line 1: expected 'size POINTS height PIXELS ascent PIXELS'"},
      {"size 15 height 19 ascent 16\nglyph 65\n", "line 2: unknown record 'glyph'"},
  };
  for (const Case& c : cases) {
    const auto parsed = parseFontMetrics(c.text);
    ASSERT_TRUE(parsed.error) << c.text;
    EXPECT_EQ(*parsed.error, c.error);
    EXPECT_TRUE(parsed.metrics.sizes.empty());
  }
}

TEST(MetricsTextMeasurer, AddsTheOutlineOnEverySideAndRoundsThePointSize) {
  FontMetrics metrics;
  metrics.sizes[15] = smallFont();
  MetricsTextMeasurer measurer("Fonts/Small.ttf", metrics);
  const Size plain = measurer.measure({"Fonts/Small.ttf", 15, 0, "AV"});
  const Size outlined = measurer.measure({"Fonts/Small.ttf", 14.6f, 3, "AV"});
  EXPECT_EQ(plain.w, 19);
  EXPECT_EQ(outlined.w, 25);
  EXPECT_EQ(outlined.h, 26);
}

TEST(MetricsTextMeasurer, WhatTheTableLacksMeasuresNothing) {
  FontMetrics metrics;
  metrics.sizes[15] = smallFont();
  MetricsTextMeasurer measurer("Fonts/Small.ttf", metrics);
  for (const TextStyle& style :
       {TextStyle{"Fonts/Small.ttf", 16, 0, "A"}, TextStyle{"Fonts/Small.ttf", 15, 0, "AB"},
        TextStyle{"Fonts/Other.ttf", 15, 0, "A"}, TextStyle{"Fonts/Small.ttf", 15, 2, ""}}) {
    const Size size = measurer.measure(style);
    EXPECT_EQ(size.w, 0) << style.text;
    EXPECT_EQ(size.h, 0) << style.text;
  }
}

}  // namespace
}  // namespace ro::text
