// The metrics table the browser and the WebAssembly runner size labels from agrees with the
// desktop's fonts to the pixel, and the committed table is the one the font gives today.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "font_metrics/sdl_font_metrics.h"
#include "ro/sdl/font_cache.h"
#include "ro/sdl/sdl_context.h"
#include "ro/sdl/text_measurer.h"
#include "ro/text/metrics_text_measurer.h"
#include "temp_files.h"

namespace {

constexpr const char* kFont = "Fonts/Ponderosa.ttf";

// The SDL context is a member, so it outlives the measurers and font caches that the test bodies
// create as locals.
class FontMetricsAgreement : public ::testing::Test {
 protected:
  ro::sdl::SdlContext sdl_;
  std::filesystem::path assets_ = RO_TEST_ASSET_DIR;
};

TEST_F(FontMetricsAgreement, CommittedTableIsWhatTheFontGivesNow) {
  ASSERT_TRUE(sdl_.ok());
  const auto fresh = font_metrics::measureFontMetrics(
      assets_ / kFont, font_metrics::kGameLabelSizes, font_metrics::kLabelCharacters);
  ASSERT_TRUE(fresh);
  const std::string file = ro::test::readFile(assets_ / ro::text::metricsPathOf(kFont));
  // The whole text is compared, so a change in how the table is formatted fails here just as a
  // change in the font does.
  EXPECT_EQ(ro::text::formatFontMetrics(*fresh, "Ponderosa.ttf"), file)
      << "rerun: build/release/tools/font_metrics/font-metrics assets/" << kFont
      << " assets/Fonts/Ponderosa.metrics";
}

TEST_F(FontMetricsAgreement, EveryLabelMeasuresAsTheDesktopDrawsIt) {
  ASSERT_TRUE(sdl_.ok());
  ro::sdl::SdlTextMeasurer desktop(std::make_shared<ro::sdl::FontCache>(assets_));
  ro::text::MetricsTextMeasurer table(assets_);
  std::string characters;
  // Narrowing to `char` gives valid text only while each label character is a single byte in
  // UTF-8, that is, below 128.
  for (const char32_t c : font_metrics::kLabelCharacters) characters += static_cast<char>(c);
  // The fixed seed gives the same texts on every run. The raw generator output is reduced with `%`
  // because the standard fixes that output, while the results of its distributions may differ
  // between libraries.
  std::mt19937 random(7);
  // Chosen by hand: label texts, the largest 32-bit attempt number, a lone space and a single
  // digit.
  std::vector<std::string> texts = {"TOTAL LEVEL SCORE",
                                    "ATTEMPT 1",
                                    "ATTEMPT 2147483647",
                                    "LEVEL.1",
                                    "LEVEL.10",
                                    "10",
                                    " ",
                                    "0"};
  for (int i = 0; i < 1500; ++i) {
    std::string text;
    // The remainder is 0 to 15, so lengths run from 1 to 16 and no text is empty.
    const int length = 1 + static_cast<int>(random() % 16);
    for (int k = 0; k < length; ++k) text += characters[random() % characters.size()];
    texts.push_back(text);
  }
  for (const int points : font_metrics::kGameLabelSizes) {
    for (const int outline : {0, 2, 5}) {
      for (const auto& text : texts) {
        const ro::TextStyle style{kFont, static_cast<float>(points), outline, text};
        const ro::Size want = desktop.measure(style);
        const ro::Size got = table.measure(style);
        // Sizes must match exactly, with no tolerance. ASSERT leaves the test at the first
        // mismatch, so one wrong advance does not print thousands of failures.
        ASSERT_EQ(got.w, want.w) << "'" << text << "' at " << points << " outline " << outline;
        ASSERT_EQ(got.h, want.h) << "'" << text << "' at " << points << " outline " << outline;
      }
    }
  }
}

}  // namespace
