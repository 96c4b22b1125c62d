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
#include <tuple>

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

// The game headless, played by a moment's script; its stage's draw list then. A script of
// "schedule N" is level N's clearing schedule and 7.5 s more, the shower at its height.
class GameAt {
 public:
  explicit GameAt(const Moment& m)
      : platform_({.assets = ro::test::repoAssets(), .dataDir = data_.path(), .clock = 1000},
                  trace_),
        app_(platform_.engine(), m.level) {
    app_.initContextAttributes();
    EXPECT_TRUE(app_.launchFinished());
    const std::string script = m.script.starts_with("schedule ")
                                   ? clearingSchedule(std::stoi(m.script.substr(9))) + "wait 7.5\n"
                                   : m.script;
    std::ostringstream err;
    played_ = ro::headless::runScript(ro::headless::parseScript(script), m.name, platform_, app_,
                                      err) == 0;
    EXPECT_TRUE(played_) << err.str();
    platform_.engine().stage().buildDrawList(list_);
  }
  bool played() const { return played_; }
  const ro::DrawList& list() const { return list_; }

 private:
  ro::test::TempDir data_;
  std::ostringstream trace_;
  ro::headless::HeadlessPlatform platform_;
  RoboOrchardApp app_;
  bool played_ = false;
  ro::DrawList list_;
};

// The window's pixels per canvas point: 1 for an 800 × 480 window, 2 for the 1600 × 960 a first
// start opens on a 1920 × 1200 screen, 3 for 2400 × 1440. In a larger window the fast paths copy
// each image from its copy at the window's scale.
class DrawnFramesTest : public ::testing::TestWithParam<std::tuple<Moment, int>> {};

TEST_P(DrawnFramesTest, TheFastPathsDrawThePictureOfThePlainPath) {
  const Moment& m = std::get<0>(GetParam());
  const int scale = std::get<1>(GetParam());
  const GameAt game(m);
  ASSERT_TRUE(game.played());
  const ro::DrawList& list = game.list();
  // Filtered as in the game's window, when the canvas is stretched.
  if (scale > 1) SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  ro::sdl::OffscreenCanvas plain(ro::test::repoAssets(), nullptr, {800, 480}, scale),
      fast(ro::test::repoAssets(), nullptr, {800, 480}, scale);
  ASSERT_TRUE(plain.ok() && fast.ok());
  // At the canvas's own size the plain path is the reference. Stretched, SDL's triangle filler
  // picks its texels otherwise than its scaled copy does, so there the reference is the fast
  // paths with SDL stretching each image in every frame, as the game drew it before the copies
  // at the window's scale: those must keep that picture.
  if (scale == 1) {
    plain.drawer().setFastPaths(false);
  } else {
    plain.drawer().setScaledCopies(false);
    plain.drawer().setTurnedCopies(false);
  }
  // The exact fast paths; the turned sprites' upright copies are checked on their own.
  fast.drawer().setTurnedCopies(false);
  plain.draw(list);
  fast.draw(list);
  EXPECT_GT(fast.drawer().lastStats().unblended, 0u) << "the backgrounds are opaque";
  if (scale == 1) {
    EXPECT_EQ(plain.drawer().lastStats().unblended, 0u);
  }
  const ro::test::PictureDiff diff = ro::test::comparePictures(*fast.surface(), *plain.surface());
  const std::string where = diff.describe([&](auto at) {
    return drawnAt(list, {at.x / scale, at.y / scale});
  });
  EXPECT_EQ(diff.scattered(), diff.differing.size()) << m.name << ": " << where;
  EXPECT_LE(diff.differing.size(), 10u) << m.name << ": " << where;
  // For a look at a difference: RO_FRAMES_DIR=DIR keeps both pictures.
  if (const char* dir = std::getenv("RO_FRAMES_DIR"); dir && !diff.same()) {
    const std::filesystem::path base =
        std::filesystem::path(dir) / (std::string(m.name) + "-" + std::to_string(scale) + "x");
    (void)fast.savePng(base.string() + "-fast.png");
    (void)plain.savePng(base.string() + "-plain.png");
  }
}

// The shower's 700 turning flakes copied upright from their strips: the same flakes where the
// triangle filler draws them, at most half a step of a turn off, so only their edges move.
class ShowerCopies : public ::testing::TestWithParam<int> {};

TEST_P(ShowerCopies, TurnedFlakesCopiedFromTheirStripsLookAsTheyDoFilled) {
  const int scale = GetParam();
  const GameAt game(Moment{"shower", 1, "schedule 1"});
  ASSERT_TRUE(game.played());
  const ro::DrawList& list = game.list();
  if (scale > 1) SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  ro::sdl::OffscreenCanvas filled(ro::test::repoAssets(), nullptr, {800, 480}, scale),
      copied(ro::test::repoAssets(), nullptr, {800, 480}, scale);
  ASSERT_TRUE(filled.ok() && copied.ok());
  filled.drawer().setTurnedCopies(false);
  filled.draw(list);
  copied.draw(list);  // each flake's size seen once: filled
  copied.draw(list);
  std::size_t flakes = 0;
  for (const ro::DrawQuad& q : list.quads) {
    if (q.image && q.image->path.find("/shine/") != std::string::npos) ++flakes;
  }
  ASSERT_GT(flakes, 600u) << "the shower at its height";
  EXPECT_GT(copied.drawer().lastStats().turnedCopies, flakes * 9 / 10);
  const ro::test::PictureDiff diff =
      ro::test::comparePictures(*copied.surface(), *filled.surface());
  // A flake is 10 to 22 points across; a few of its edge pixels may differ, not the flake.
  const double perFlake = static_cast<double>(diff.differing.size()) / flakes;
  EXPECT_LT(perFlake, 12.0 * scale * scale) << diff.describe();
  if (const char* dir = std::getenv("RO_FRAMES_DIR")) {
    const std::filesystem::path base =
        std::filesystem::path(dir) / ("shower-copies-" + std::to_string(scale) + "x");
    (void)copied.savePng(base.string() + "-copied.png");
    (void)filled.savePng(base.string() + "-filled.png");
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, ShowerCopies, ::testing::Values(1, 2),
                         [](const auto& info) { return std::to_string(info.param) + "x"; });

INSTANTIATE_TEST_SUITE_P(
    Moments, DrawnFramesTest,
    ::testing::Combine(
        ::testing::Values(
            // Three full-canvas layers, the buttons and the attempt counter.
            Moment{"main_menu", 0, "wait 7.5\n"},
            Moment{"level_select", 0, "wait 7.5\ntap 350 115\nwait 1.5\n"},
            // Level 10 with its course scrolling across the screen, hanging and leaning pipes.
            Moment{"level_mid_course", 10, "tap 400 240\nwait 9\n"},
            // Level 1 cleared by play, with its shower of turning flakes at its height.
            Moment{"shine_shower", 1, "schedule 1"}),
        ::testing::Values(1, 2, 3)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_at_" +
             std::to_string(std::get<1>(info.param)) + "x";
    });

}  // namespace
}  // namespace game
