// Image sizes from PNG headers.
#include "ro/image.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core_fixture.h"
#include "temp_files.h"

namespace ro::test {
namespace {

TEST(ImageTest, SizeComesFromThePngHeader) {
  const auto size = readPngSize(fixtureAssets() / "body.png");
  ASSERT_TRUE(size.has_value());
  EXPECT_EQ(size->w, 52);
  EXPECT_EQ(size->h, 400);
}

TEST(ImageTest, NonPngFilesHaveNoSize) {
  const auto dir = fixtureAssets();
  {
    std::ofstream(dir / "text.png") << "this is not an image at all";
    std::ofstream(dir / "short.png") << "\x89PNG";
  }
  EXPECT_FALSE(readPngSize(dir / "text.png"));
  EXPECT_FALSE(readPngSize(dir / "short.png"));
  EXPECT_FALSE(readPngSize(dir / "missing.png"));
}

TEST(ImageTest, CacheSharesOneImagePerPathAndMarksMissingOnes) {
  ImageCache cache(fixtureAssets());
  const ImageRef& a = cache.get("box.png");
  EXPECT_EQ(a, cache.get("box.png"));
  EXPECT_TRUE(a->valid);
  EXPECT_EQ(a->size.w, 40);
  const ImageRef& missing = cache.get("nope.png");
  EXPECT_FALSE(missing->valid);
  EXPECT_EQ(missing->size.w, 0);
}

// Every image is checked before play starts, so one that fails here went missing or was
// damaged while the game ran. Its sprites draw as nothing; the line naming the file is all a
// player or tester has to go on, and it comes once however often the image is asked for.
TEST(ImageTest, AFileThatCannotBeReadIsToldOnceByName) {
  const struct {
    const char* name;
    std::function<void(const std::filesystem::path&)> damage;
    const char* said;
  } cases[] = {
      {"deleted", [](const auto& f) { std::filesystem::remove(f); }, "no such file"},
      {"made text", [](const auto& f) { std::ofstream(f) << "not a picture"; },
       "not a readable PNG"},
      {"truncated", [](const auto& f) { std::filesystem::resize_file(f, 10); },
       "not a readable PNG"},
  };
  for (const auto& c : cases) {
    TempDir assets;
    writePngHeader(assets / "image/apple.png", 20, 21);
    writePngHeader(assets / "image/pear.png", 20, 21);
    ImageCache cache(assets.path());
    std::vector<std::string> told;
    cache.tellUnreadable([&told](std::string_view line) { told.emplace_back(line); });
    EXPECT_TRUE(cache.get("image/pear.png")->valid);
    c.damage(assets / "image/apple.png");
    for (int frame = 0; frame < 3; ++frame) EXPECT_FALSE(cache.get("image/apple.png")->valid);
    EXPECT_EQ(told, std::vector<std::string>{"cannot load image " +
                                             (assets / "image/apple.png").string() + ": " + c.said})
        << c.name;
  }
}

}  // namespace
}  // namespace ro::test
