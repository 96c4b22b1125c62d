// Starting SDL: what a context opens, how contexts nest, and the one line when video is missing.
#include <SDL2/SDL_ttf.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "ro/sdl/asset_check.h"
#include "sdl_fixture.h"

namespace ro::sdl::test {
namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  // A null value removes the variable for the test. Only the pointer to the name is kept, so the
  // name must outlive this object, as the literals used here do.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied into a string before the change, since setenv may invalidate the pointer that getenv
    // returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  // Empty when the variable was not set at all, which differs from being set to an empty string;
  // the destructor then unsets it.
  std::optional<std::string> old_;
};

TEST(SdlContextTest, WithoutDevicesImagesAndFontsWork) {
  SdlContext context;
  ASSERT_TRUE(context.ok());
  EXPECT_FALSE(context.hasVideo());
  EXPECT_EQ(checkImage(fixtureAssets(), "image/apple.png", {20, 21}), std::nullopt);
  EXPECT_EQ(checkFont(fixtureAssets(), "Fonts/Test.ttf"), std::nullopt);
}

TEST(SdlContextTest, AnInnerContextLeavesTheOuterOneWorking) {
  SdlContext outer;
  { SdlContext inner; }
  // SDL_ttf counts its initialisations, so a positive count means the inner context's end did not
  // undo the outer one's.
  EXPECT_GT(TTF_WasInit(), 0);
  EXPECT_EQ(checkImage(fixtureAssets(), "image/apple.png", {20, 21}), std::nullopt);
  EXPECT_EQ(checkFont(fixtureAssets(), "Fonts/Test.ttf"), std::nullopt);
}

TEST(SdlContextTest, AMissingVideoDriverIsOneLineAndNoCrash) {
  // Must come before the context, because SDL reads the variable when it starts video.
  ScopedEnv driver("SDL_VIDEODRIVER", "no-such-driver");
  ::testing::internal::CaptureStderr();
  SdlContext context(SdlSubsystems{.video = true});
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_FALSE(context.ok());
  EXPECT_FALSE(context.hasVideo());
  // rfind from position 0 can match only at the very start, which makes this a prefix test; SDL's
  // own reason follows the bracket and is left open.
  EXPECT_EQ(context.error()->rfind("no display: SDL could not open a video device (", 0), 0u)
      << *context.error();
  EXPECT_EQ(err, *context.error() + "\n");
}

TEST(SdlContextTest, AWindowlessFallbackCountsAsNoDisplay) {
  if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) {
    GTEST_SKIP() << "a display is reachable here";
  }
  // Unset, so that SDL picks a driver by itself; the next test names a windowless one and is
  // accepted.
  ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
  ::testing::internal::CaptureStderr();
  SdlContext context(SdlSubsystems{.video = true});
  ::testing::internal::GetCapturedStderr();
  ASSERT_FALSE(context.ok());
  EXPECT_EQ(context.error()->rfind("no display: ", 0), 0u) << *context.error();
}

TEST(SdlContextTest, AWindowlessDriverAskedForByNameIsFine) {
  ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
  SdlContext context(SdlSubsystems{.video = true});
  EXPECT_TRUE(context.ok()) << context.error().value_or("");
  EXPECT_TRUE(context.hasVideo());
}

}  // namespace
}  // namespace ro::sdl::test
