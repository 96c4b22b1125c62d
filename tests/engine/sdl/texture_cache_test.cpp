// Image textures: loading, the clear messages for bad files, and the white pixel.
#include "ro/sdl/texture_cache.h"

#include <string>
#include <string_view>
#include <vector>

#include "sdl_fixture.h"

namespace ro::sdl::test {
namespace {

// Renders in software into a 64 × 64 surface in memory, so these tests need no window.
class TextureCacheTest : public SdlTest {
 protected:
  TextureCacheTest()
      : surface(SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888)),
        renderer(SDL_CreateSoftwareRenderer(surface.get())),
        textures(renderer.get(), fixtureAssets()) {}

  // The order of these three matters: the renderer draws into the surface and the cache makes its
  // textures with the renderer. Destruction runs in reverse, so the cache goes while its renderer
  // still exists.
  SurfacePtr surface;
  RendererPtr renderer;
  TextureCache textures;
};

TEST_F(TextureCacheTest, LoadsAnImageOnceAtItsSize) {
  SDL_Texture* apple = textures.get("image/apple.png");
  ASSERT_TRUE(apple);
  int w = 0, h = 0;
  SDL_QueryTexture(apple, nullptr, nullptr, &w, &h);
  EXPECT_EQ(w, 20);
  EXPECT_EQ(h, 21);
  // The same pointer and a count of 1 show that the second request reused the texture.
  EXPECT_EQ(textures.get("image/apple.png"), apple);
  EXPECT_EQ(textures.size(), 1u);
}

TEST_F(TextureCacheTest, BadFilesGiveAMessageNamingTheFile) {
  struct Case {
    const char* path;
    const char* says;
  };
  const Case cases[] = {
      {"image/missing.png", "no such file"},
      {"image/notpng.png", "cannot load image"},
      {"image/truncated.png", "cannot load image"},
  };
  for (const Case& c : cases) {
    const auto error = textures.load(c.path);
    ASSERT_TRUE(error) << c.path;
    // The message must hold the full path under the asset root, not just the relative name that
    // was asked for.
    EXPECT_NE(error->find((fixtureAssets() / c.path).string()), std::string::npos) << *error;
    EXPECT_NE(error->find(c.says), std::string::npos) << *error;
    // After a failed load, a draw gets null for the same path rather than a partly loaded image.
    EXPECT_EQ(textures.get(c.path), nullptr);
  }
}

TEST_F(TextureCacheTest, ADrawOfAnUnloadableImageComplainsOnce) {
  ::testing::internal::CaptureStderr();
  // Asks in three frames, as a draw loop would. Each request gives null, but only one line may be
  // printed.
  for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(textures.get("image/notpng.png"), nullptr);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("image/notpng.png"), std::string::npos) << err;
  EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
}

TEST_F(TextureCacheTest, PreloadAllReportsTheFirstFailure) {
  const std::vector<std::string_view> good = {"image/white.png", "image/apple.png"};
  EXPECT_EQ(textures.preloadAll(good), std::nullopt);
  EXPECT_EQ(textures.size(), 2u);

  // These are strings where the list above held string views; preloadAll takes either. Two of the
  // files fail, and the order decides which is reported: the unreadable one comes before the
  // missing one.
  const std::vector<std::string> bad = {"image/updown.png", "image/notpng.png",
                                        "image/missing.png"};
  const auto error = textures.preloadAll(bad);
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("image/notpng.png"), std::string::npos) << *error;
  // A failure later in the list does not spoil the good image before it.
  EXPECT_TRUE(textures.get("image/updown.png"));
}

TEST_F(TextureCacheTest, HasAWhitePixelForSolidQuads) {
  ASSERT_TRUE(textures.white());
  int w = 0, h = 0;
  SDL_QueryTexture(textures.white(), nullptr, nullptr, &w, &h);
  // One pixel is enough, since a solid quad can stretch it to any size.
  EXPECT_EQ(w, 1);
  EXPECT_EQ(h, 1);
}

}  // namespace
}  // namespace ro::sdl::test
