// The game's own files through the backend: every PNG decodes to the size the core reads from its
// header, every WAV loads into the mixer, and the label font renders with its outline.
#include <filesystem>
#include <string>
#include <vector>

#include "ro/image.h"
#include "ro/sdl/asset_check.h"
#include "ro/sdl/offscreen_canvas.h"
#include "ro/sdl/sdl_sound.h"
#include "ro/sdl/text_measurer.h"
#include "sdl_fixture.h"

namespace ro::sdl::test {
namespace {

const std::filesystem::path kAssets = RO_TEST_ASSET_DIR;

std::vector<std::string> filesWithExtension(const std::string& extension) {
  std::vector<std::string> out;
  std::error_code ec;
  // The error code keeps a folder that cannot be opened from throwing here: the list just stays
  // empty, which is why the tests assert that it is not. The paths are made relative to the asset
  // folder because the loaders are given that folder separately.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kAssets, ec)) {
    if (entry.is_regular_file() && entry.path().extension() == extension) {
      out.push_back(std::filesystem::relative(entry.path(), kAssets).generic_string());
    }
  }
  return out;
}

class RealAssetsTest : public SdlTest {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so a checkout without the assets
    // reports skipped tests, not failed ones.
    if (!std::filesystem::is_directory(kAssets)) GTEST_SKIP() << "no assets at " << kAssets;
  }
};

TEST_F(RealAssetsTest, EveryImageDecodesToItsHeaderSize) {
  OffscreenCanvas canvas(kAssets);
  const std::vector<std::string> images = filesWithExtension(".png");
  ASSERT_FALSE(images.empty());
  EXPECT_EQ(canvas.drawer().textures().preloadAll(images), std::nullopt);
  for (const std::string& path : images) {
    const auto header = readPngSize(kAssets / path);
    ASSERT_TRUE(header) << path;
    // Both start at 0, so a query that fails leaves a size that cannot match a real header.
    int w = 0, h = 0;
    SDL_QueryTexture(canvas.drawer().textures().get(path), nullptr, nullptr, &w, &h);
    EXPECT_EQ(w, header->w) << path;
    EXPECT_EQ(h, header->h) << path;
  }
}

TEST_F(RealAssetsTest, EverySoundLoadsIntoTheMixer) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  const std::vector<std::string> sounds = filesWithExtension(".wav");
  ASSERT_FALSE(sounds.empty());
  ::testing::internal::CaptureStderr();
  SdlSound sound(kAssets);
  for (const std::string& path : sounds) sound.preload(path);
  // Taking the text also ends the capture. This has to come before the ASSERT below, which may
  // return early and would leave stderr captured.
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(sound.available());
  EXPECT_EQ(err, "");
  for (const std::string& path : sounds) {
    EXPECT_EQ(checkSound(kAssets, path), std::nullopt) << path;
  }
}

TEST_F(RealAssetsTest, TheLabelFontRendersWithItsOutline) {
  EXPECT_EQ(checkFont(kAssets, "Fonts/Ponderosa.ttf"), std::nullopt);
  OffscreenCanvas canvas(kAssets);
  SdlTextMeasurer measurer(canvas.drawer().fonts());
  const TextStyle plain{"Fonts/Ponderosa.ttf", 30, 0, "ATTEMPT 12"};
  TextStyle outlined = plain;
  outlined.outlineWidth = 2;
  const Size a = measurer.measure(plain), b = measurer.measure(outlined);
  EXPECT_GT(a.w, 60);
  // The outline of 2 goes round the whole text, so each dimension grows by 2 on both sides, 4 in
  // all.
  EXPECT_EQ(b.w, a.w + 4);
  EXPECT_EQ(b.h, a.h + 4);
  EXPECT_TRUE(canvas.drawer().texts().get(outlined));
}

}  // namespace
}  // namespace ro::sdl::test
