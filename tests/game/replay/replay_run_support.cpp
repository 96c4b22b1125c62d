/*
 * Plays the game on the headless platform, from a runner script or from a replay's text, and
 * returns the printed trace as lines. A level's script and replay come from one course check, run
 * on first request and kept for later calls. Both ways of playing build the platform, then the app
 * on its engine, and launch it before the first tick; a replay then ticks the stage until its
 * player is finished. The line helpers select and renumber lines by the tick each starts with.
 */
#include "replay_run_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "app/robo_orchard_app.h"
#include "course_check/course_check.h"
#include "replay/replay_format.h"
#include "replay/replay_player.h"
#include "ro/headless/headless_platform.h"
#include "ro/headless/script_runner.h"
#include "temp_files.h"
#include "test_platform.h"

namespace game::test {

namespace {

Lines splitLines(const std::string& text) {
  Lines lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Needs a line that starts with a number, since stoll throws on anything else.
std::int64_t tickOf(const std::string& line) { return std::stoll(line.substr(0, line.find(' '))); }

struct CheckerRun {
  std::string script;
  std::string replay;
};

// The references handed out stay good because a std::map does not move its entries when it grows.
const CheckerRun& checkerRun(int level) {
  static std::map<int, CheckerRun> found;
  if (const auto it = found.find(level); it != found.end()) return it->second;
  ro::test::TempDir out;
  std::ostringstream table;
  const course_check::CourseCheckOptions options{
      .outDir = out.path(), .level = level, .assets = ro::test::repoAssets()};
  EXPECT_EQ(course_check::runCourseCheck(options, table), 0) << table.str();
  const std::string name = "level" + std::to_string(level);
  return found[level] = {ro::test::readFile(out / (name + ".script")),
                         ro::test::readFile(out / (name + ".replay"))};
}

}  // namespace

const std::string& checkerScript(int level) { return checkerRun(level).script; }
const std::string& checkerReplay(int level) { return checkerRun(level).replay; }

Lines playScript(std::string_view text, int level, const std::filesystem::path& dataDir,
                 std::int64_t clock) {
  const ro::headless::Script script = ro::headless::parseScript(text);
  EXPECT_FALSE(script.error.has_value()) << script.error->line << ": " << script.error->message;
  std::ostringstream out, err;
  {
    // The inner block ends the app, then the platform whose engine it uses, before the output is
    // read.
    ro::headless::HeadlessPlatform platform(
        {.assets = ro::test::repoAssets(), .dataDir = dataDir, .clock = clock}, out);
    RoboOrchardApp app(platform.engine(), level);
    app.initContextAttributes();
    EXPECT_TRUE(app.launchFinished());
    EXPECT_EQ(ro::headless::runScript(script, "run", platform, app, err), 0) << err.str();
  }
  return splitLines(out.str());
}

Replayed replayHeadless(const std::string& replayText,
                        const std::function<void(ro::Stage&)>& beforeTick) {
  ReplayRead read = parseReplay(replayText);
  if (!read.replay) {
    ADD_FAILURE() << "the replay does not read: " << read.line << ": " << read.problem;
    return {};
  }
  ReplayPlayer player(std::move(*read.replay));
  std::ostringstream out;
  Replayed replayed;
  {
    // The player supplies the clock, the stored values and the files, so it is declared first and
    // outlives the platform.
    ro::headless::HeadlessPlatform platform({.assets = ro::test::repoAssets(),
                                             .dataDir = {},
                                             .clock = player.replay().seed,
                                             .scratchStore = player.storedBeforeRun(),
                                             .files = &player},
                                            out);
    RoboOrchardApp app(platform.engine(), player.replay().level);
    app.initContextAttributes();
    EXPECT_TRUE(app.launchFinished());
    ro::Stage& stage = platform.engine().stage();
    player.start(stage);
    while (!player.finished()) {
      // The trip to the background comes before the tick it belongs to, and before `beforeTick`
      // sees the stage.
      if (player.backFromTheBackgroundNext()) {
        app.enteredBackground();
        app.willEnterForeground();
      }
      if (beforeTick) beforeTick(stage);
      stage.tick();
    }
    replayed.mismatch = player.mismatch();
  }
  replayed.trace = splitLines(out.str());
  return replayed;
}

Lines ticksBetween(const Lines& trace, std::int64_t first, std::int64_t last) {
  Lines out;
  for (const std::string& line : trace) {
    const std::int64_t tick = tickOf(line);
    if (tick >= first && tick <= last) out.push_back(line);
  }
  return out;
}

Lines shifted(const Lines& trace, std::int64_t by) {
  Lines out;
  for (const std::string& line : trace) {
    // Tick 812 with `by` 300 becomes 512; the rest is kept from the space on, and a line without a
    // space would make substr throw.
    out.push_back(std::to_string(tickOf(line) - by) + line.substr(line.find(' ')));
  }
  return out;
}

}  // namespace game::test
