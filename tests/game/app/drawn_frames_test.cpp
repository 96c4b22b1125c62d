// The game's busiest pictures drawn through the renderer's fast paths (upright quads blitted,
// opaque images copied unblended) look as they do through its plain path, where every quad is
// blended by SDL's triangle filler: at most an edge moves by a pixel, and a few single pixels
// differ where the filler, stretching a full-canvas image by a rounding, drops a texel that the
// blit copies. A difference is named by the image drawn on top there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "app/robo_orchard_app.h"
#include "course_check/course_check.h"
#include "picture_diff.h"
#include "ro/headless/headless_platform.h"
#include "ro/headless/script_runner.h"
#include "ro/sdl/offscreen_canvas.h"
#include "temp_files.h"
#include "test_platform.h"

namespace game {
namespace {

// The course checker's clearing schedule for a level, as a runner script.
std::string clearingSchedule(int level) {
  ro::test::TempDir out;
  std::ostringstream table;
  const course_check::CourseCheckOptions options{
      .outDir = out.path(), .level = level, .assets = ro::test::repoAssets()};
  EXPECT_EQ(course_check::runCourseCheck(options, table), 0) << table.str();
  return ro::test::readFile(out / ("level" + std::to_string(level) + ".script"));
}

// What is drawn on top at a pixel of the canvas (y down), for naming a difference.
std::string drawnAt(const ro::DrawList& list, ro::test::PictureDiff::At at) {
  const ro::Vec2 p{static_cast<float>(at.x) + 0.5f, 480.0f - static_cast<float>(at.y) - 0.5f};
  for (auto q = list.quads.rbegin(); q != list.quads.rend(); ++q) {
    if (q->alpha == 0) continue;
    // Inside when on the same side of all four edges.
    int sides = 0;
    for (int i = 0; i < 4; ++i) {
      const ro::Vec2 a = q->corners[i], b = q->corners[(i + 1) % 4];
      sides += (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) >= 0 ? 1 : -1;
    }
    if (sides != 4 && sides != -4) continue;
    switch (q->source) {
      case ro::DrawQuad::Source::Image:
        return q->image ? q->image->path : "an image";
      case ro::DrawQuad::Source::Text:
        return "a label";
      case ro::DrawQuad::Source::Solid:
        return "a solid box";
    }
  }
  return "the clear colour";
}

struct Moment {
  const char* name;
  int level;  // 0: from the loading screen
  std::string script;
};

class DrawnFramesTest : public ::testing::TestWithParam<Moment> {};

TEST_P(DrawnFramesTest, TheFastPathsDrawThePictureOfThePlainPath) {
  const Moment& m = GetParam();
  ro::test::TempDir data;
  std::ostringstream trace, err;
  ro::headless::HeadlessPlatform platform(
      {.assets = ro::test::repoAssets(), .dataDir = data.path(), .clock = 1000}, trace);
  RoboOrchardApp app(platform.engine(), m.level);
  app.initContextAttributes();
  ASSERT_TRUE(app.launchFinished());
  const std::string script = m.script.starts_with("schedule ")
                                 ? clearingSchedule(std::stoi(m.script.substr(9))) + "wait 7.5\n"
                                 : m.script;
  ASSERT_EQ(ro::headless::runScript(ro::headless::parseScript(script), m.name, platform, app, err),
            0)
      << err.str();

  ro::DrawList list;
  platform.engine().stage().buildDrawList(list);
  ro::sdl::OffscreenCanvas plain(ro::test::repoAssets()), fast(ro::test::repoAssets());
  ASSERT_TRUE(plain.ok() && fast.ok());
  plain.drawer().setFastPaths(false);
  plain.draw(list);
  fast.draw(list);
  EXPECT_GT(fast.drawer().lastStats().unblended, 0u) << "the backgrounds are opaque";
  EXPECT_EQ(plain.drawer().lastStats().unblended, 0u);
  const ro::test::PictureDiff diff = ro::test::comparePictures(*fast.surface(), *plain.surface());
  const std::string where = diff.describe([&](auto at) { return drawnAt(list, at); });
  EXPECT_EQ(diff.scattered(), diff.differing.size()) << m.name << ": " << where;
  EXPECT_LE(diff.differing.size(), 10u) << m.name << ": " << where;
  // For a look at a difference: RO_FRAMES_DIR=DIR keeps both pictures.
  if (const char* dir = std::getenv("RO_FRAMES_DIR"); dir && !diff.same()) {
    const std::filesystem::path base = std::filesystem::path(dir) / m.name;
    (void)fast.savePng(base.string() + "-fast.png");
    (void)plain.savePng(base.string() + "-plain.png");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Moments, DrawnFramesTest,
    ::testing::Values(
        // Three full-canvas layers, the buttons and the attempt counter.
        Moment{"main_menu", 0, "wait 7.5\n"},
        Moment{"level_select", 0, "wait 7.5\ntap 350 115\nwait 1.5\n"},
        // Level 10 with its course scrolling across the screen, hanging and leaning pipes.
        Moment{"level_mid_course", 10, "tap 400 240\nwait 9\n"},
        // Level 1 cleared by play, with its shower of turning flakes at its height.
        Moment{"shine_shower", 1, "schedule 1"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game
