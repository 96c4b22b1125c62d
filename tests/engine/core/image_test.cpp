// Image sizes from PNG headers.
#include <fstream>

#include "core_fixture.h"
#include "ro/image.h"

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

}  // namespace
}  // namespace ro::test
