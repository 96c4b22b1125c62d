// Screenshot files: the picture is written whole or not at all, and only a regular file (or a
// new name) is ever replaced.
#include "ro/sdl/png_file.h"

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "sdl_fixture.h"
#include "temp_files.h"

namespace ro::sdl::test {
namespace {

namespace fs = std::filesystem;

class PngFileTest : public SdlTest {
 protected:
  PngFileTest() : picture(SDL_CreateRGBSurfaceWithFormat(0, 8, 4, 32, SDL_PIXELFORMAT_ARGB8888)) {
    SDL_FillRect(picture.get(), nullptr, SDL_MapRGBA(picture->format, 10, 200, 30, 255));
  }
  // The size of the PNG at `file`, or 0 × 0 when it is not one.
  static std::pair<int, int> sizeOf(const fs::path& file) {
    SurfacePtr read(IMG_Load(file.c_str()));
    return read ? std::pair(read->w, read->h) : std::pair(0, 0);
  }
  SurfacePtr picture;
  ro::test::TempDir dir;
};

TEST_F(PngFileTest, WritesANewFileAndReplacesAnOldOneLeavingNothingBeside) {
  EXPECT_EQ(savePng(picture.get(), dir / "shot.png"), std::nullopt);
  EXPECT_EQ(sizeOf(dir / "shot.png"), std::pair(8, 4));
  ro::test::writeFile(dir / "old.png", "an older picture");
  EXPECT_EQ(savePng(picture.get(), dir / "old.png"), std::nullopt);
  EXPECT_EQ(sizeOf(dir / "old.png"), std::pair(8, 4));
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"old.png", "shot.png"}));
}

// A link to a picture stays a link: the picture it names is the one replaced, as when the file
// was written through the link.
TEST_F(PngFileTest, WritesThroughASymbolicLink) {
  fs::create_directories(dir / "real");
  ro::test::writeFile(dir / "real/shot.png", "an older picture");
  fs::create_symlink(dir / "real/shot.png", dir / "link.png");
  EXPECT_EQ(savePng(picture.get(), dir / "link.png"), std::nullopt);
  EXPECT_TRUE(fs::is_symlink(dir / "link.png"));
  EXPECT_EQ(sizeOf(dir / "real/shot.png"), std::pair(8, 4));
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"link.png", "real"}));
}

TEST_F(PngFileTest, RefusesWhatItMustNotReplace) {
  const struct {
    const char* name;
    std::function<fs::path(const fs::path&)> target;  // made in the folder
    const char* said;
  } cases[] = {
      {"fifo",
       [](const fs::path& d) {
         ::mkfifo((d / "shot.png").c_str(), 0600);
         return d / "shot.png";
       },
       "not a regular file"},
      {"device", [](const fs::path&) { return fs::path("/dev/null"); }, "not a regular file"},
      {"folder",
       [](const fs::path& d) {
         fs::create_directories(d / "shot.png");
         return d / "shot.png";
       },
       "a folder"},
      {"missing folder", [](const fs::path& d) { return d / "nowhere/shot.png"; }, "no folder "},
  };
  for (const auto& c : cases) {
    ro::test::TempDir folder;
    const fs::path target = c.target(folder.path());
    const auto before = folder.names();
    const auto problem = savePng(picture.get(), target);
    ASSERT_TRUE(problem) << c.name;
    EXPECT_NE(problem->find(c.said), std::string::npos) << c.name << ": " << *problem;
    EXPECT_EQ(folder.names(), before) << c.name;
  }
}

TEST_F(PngFileTest, TheMessageNamesTheFileSafely) {
  EXPECT_EQ(cannotWriteScreenshot("shots/a.png", "a folder"),
            "cannot write screenshot shots/a.png: a folder");
  EXPECT_EQ(cannotWriteScreenshot("a\x1b[2J.png", "no folder x"),
            "cannot write screenshot a\\x1b[2J.png: no folder x");
  const std::string huge(1 << 20, 'p');
  EXPECT_LT(cannotWriteScreenshot(huge, "File name too long").size(), 1200u);
}

}  // namespace
}  // namespace ro::sdl::test
