// Start-up checks of the asset files: one clear line naming a bad file.
#include "ro/sdl/asset_check.h"

#include <optional>
#include <string>

#include "ro/sound_file.h"
#include "sdl_fixture.h"

namespace ro::sdl::test {
namespace {

using AssetCheckTest = SdlTest;

// One file to check and its expected outcome. `path` is relative to the fixture assets folder;
// `problem` is a fragment to be found in the message, not the whole text.
struct Case {
  const char* path;
  const char* problem;  // null: the file is fine
};

// Shared by the image, font and sound tests. A failed ASSERT here returns from this helper only,
// so the caller's loop still runs its remaining cases.
void expectOutcome(const std::optional<std::string>& result, const Case& c) {
  if (!c.problem) {
    EXPECT_EQ(result, std::nullopt) << c.path << ": " << result.value_or("");
    return;
  }
  // Must stop here when there is no message, since the lines below dereference it.
  ASSERT_TRUE(result) << c.path;
  EXPECT_NE(result->find((fixtureAssets() / c.path).string()), std::string::npos) << *result;
  EXPECT_NE(result->find(c.problem), std::string::npos) << *result;
  EXPECT_EQ(result->find('\n'), std::string::npos) << "one line: " << *result;
}

TEST_F(AssetCheckTest, Images) {
  const struct {
    Case c;
    // The size handed to the check, width first: apple.png passes as 20 x 21, and the swapped 21 x
    // 20 must be reported with both sizes.
    Size size;
  } cases[] = {
      {{"image/apple.png", nullptr}, {20, 21}},
      {{"image/apple.png", "is 20 x 21, expected 21 x 20"}, {21, 20}},
      {{"image/missing.png", "no such file"}, {20, 21}},
      {{"image/notpng.png", "cannot load image"}, {20, 21}},
      {{"image/truncated.png", "cannot load image"}, {20, 21}},
  };
  for (const auto& k : cases) expectOutcome(checkImage(fixtureAssets(), k.c.path, k.size), k.c);
}

TEST_F(AssetCheckTest, ImagesCheckedTogetherTellWhatEachCheckedAloneTells) {
  // Good and bad files are interleaved and paths repeat, once with another size: apple.png is fine
  // at 20 x 21 but not at 21 x 20, so an answer reused by path alone would fail here.
  const ImageToCheck images[] = {
      {"image/apple.png", {20, 21}},     {"image/truncated.png", {20, 21}},
      {"image/apple.png", {21, 20}},     {"image/missing.png", {20, 21}},
      {"image/notpng.png", {20, 21}},    {"image/apple.png", {20, 21}},
      {"image/truncated.png", {20, 21}}, {"image/apple.png", {20, 21}},
      {"image/apple.png", {20, 21}},     {"image/notpng.png", {20, 21}},
  };
  const auto together = checkImages(fixtureAssets(), images);
  ASSERT_EQ(together.size(), std::size(images));
  for (std::size_t i = 0; i < together.size(); ++i) {
    // Results must come in the order of the input. Whole optionals are compared, so the wording
    // must match too, and a good file must give no problem both ways.
    EXPECT_EQ(together[i].problem, checkImage(fixtureAssets(), images[i].path, images[i].expected))
        << images[i].path;
    EXPECT_FALSE(together[i].decoded) << "kept only when asked";
  }
  EXPECT_TRUE(checkImages(fixtureAssets(), {}).empty());
}

TEST_F(AssetCheckTest, AKeptImageComesBackDecodedWhenItIsGood) {
  // The third member asks to keep the decoded picture; it must still be absent when the size is
  // wrong or the file is cut short.
  const ImageToCheck images[] = {{"image/apple.png", {20, 21}, true},
                                 {"image/apple.png", {21, 20}, true},
                                 {"image/truncated.png", {20, 21}, true}};
  const auto checked = checkImages(fixtureAssets(), images);
  ASSERT_TRUE(checked[0].decoded);
  EXPECT_EQ(checked[0].decoded->w, 20);
  EXPECT_EQ(checked[0].decoded->h, 21);
  EXPECT_FALSE(checked[1].decoded) << *checked[1].problem;
  EXPECT_FALSE(checked[2].decoded) << *checked[2].problem;
}

TEST_F(AssetCheckTest, Fonts) {
  // The search is case-sensitive, so the folder name "Fonts" in the message does not by itself
  // satisfy "font".
  const Case cases[] = {
      {"Fonts/Test.ttf", nullptr},
      {"Fonts/Missing.ttf", "no such file"},
      {"Fonts/broken.ttf", "font"},
  };
  for (const Case& c : cases) expectOutcome(checkFont(fixtureAssets(), c.path), c);
}

TEST_F(AssetCheckTest, SoundsWithoutAudioReadTheHeader) {
  const Case cases[] = {
      {"Sounds/beep.wav", nullptr},
      {"Sounds/missing.wav", "no such file"},
      {"Sounds/text.wav", "not a RIFF/WAVE file"},
      // Decoding needs the mixer open; without it a RIFF/WAVE header passes.
      {"Sounds/bad.wav", nullptr},
  };
  for (const Case& c : cases) expectOutcome(checkSound(fixtureAssets(), c.path), c);
}

// The start-up check of both modes reads only this header, so a near miss must not pass.
TEST_F(AssetCheckTest, TheWavHeaderIsRiffThenWaveAfterTheLength) {
  // The lengths are explicit because the bytes hold zeros: built from the bare literal, the first
  // string would end after 5 bytes, at "RIFF\x04". WAVE has to sit at offset 8, behind four length
  // bytes.
  const struct {
    const char* name;
    std::string bytes;
    bool wav;
  } cases[] = {
      {"header-only", std::string("RIFF\x04\0\0\0WAVE", 12), true},
      {"one-byte-short", std::string("RIFF\x04\0\0\0WAV", 11), false},
      {"big-endian-rifx", std::string("RIFX\x04\0\0\0WAVE", 12), false},
      {"another-riff-form", std::string("RIFF\x04\0\0\0AVI ", 12), false},
      {"wave-too-early", std::string("RIFFWAVE\0\0\0\0", 12), false},
      {"empty", "", false},
  };
  const auto dir = fixtureAssets() / "wav-headers";
  for (const auto& c : cases) {
    writeFile(dir / c.name, c.bytes);
    EXPECT_EQ(hasWavHeader(dir / c.name), c.wav) << c.name;
  }
  EXPECT_TRUE(hasWavHeader(fixtureAssets() / "Sounds/beep.wav"));
  // No case above writes a file of this name; an absent file must read as false.
  EXPECT_FALSE(hasWavHeader(dir / "missing"));
}

}  // namespace
}  // namespace ro::sdl::test
