// Replays and the real window, on SDL's offscreen driver: a run played with mouse clicks in the
// window (wired as the window mode wires it, with the data folder's shelf) keeps the same replay
// a headless proof of the same touches keeps, and replays headless to its score through the
// binary; and a replay made headless plays to its end in the binary's window, which tells an
// altered one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "app/robo_orchard_app.h"
#include "replay/replay_format.h"
#include "replay_run_support.h"
#include "ro/data_folder_shelf.h"
#include "ro/engine.h"
#include "ro/file_store.h"
#include "ro/null/null_services.h"
#include "ro/sdl/font_cache.h"
#include "ro/sdl/sdl_context.h"
#include "ro/sdl/sdl_sound.h"
#include "ro/sdl/sdl_window.h"
#include "ro/sdl/system_clock.h"
#include "ro/sdl/text_measurer.h"
#include "run_binary.h"
#include "temp_files.h"
#include "test_platform.h"

namespace game::test {
namespace {

using ro::headless::test::runBinary;
using ro::headless::test::RunResult;
using ro::test::readFile;
using ro::test::TempDir;
using ro::test::writeFile;

Replay parsed(const std::string& text) {
  ReplayRead read = parseReplay(text);
  EXPECT_TRUE(read.replay) << read.line << ": " << read.problem;
  return read.replay.value_or(Replay{});
}

// Plays `level` in a real window on the data folder given, one tick a frame, clicking the left
// mouse button where and when `touches` say (run ticks, canvas points), for `ticks` ticks.
void playInTheWindow(int level, const std::vector<ReplayEvent>& touches, std::int64_t ticks,
                     const std::filesystem::path& dataDir) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  ro::sdl::SdlContext context({.video = true, .audio = true});
  ASSERT_TRUE(context.ok()) << *context.error();
  const std::filesystem::path assets = ro::test::repoAssets();
  ro::FileStore store(dataDir);
  ro::DataFolderShelf files(dataDir);
  auto fonts = std::make_shared<ro::sdl::FontCache>(assets);
  ro::sdl::SdlTextMeasurer text(fonts);
  ro::sdl::SdlSound sound(assets);
  ro::null::NullBridge bridge;
  ro::sdl::SystemClock clock;
  ro::null::NullLog log;
  ro::sdl::SdlWindow window({.assetRoot = assets, .fonts = fonts});
  ro::Engine engine(assets, ro::Services{sound, store, bridge, clock, log, text, window, &files});
  RoboOrchardApp app(engine, level);
  app.initContextAttributes();
  ASSERT_TRUE(app.launchFinished());
  if (!window.isOpen()) {
    ASSERT_EQ(window.open(), std::nullopt);
  }

  double now = 0;
  ro::sdl::LoopOptions loop;
  loop.now = [&now] { return now; };
  loop.sleep = [](double) {};
  loop.maxFrames = ticks;
  // Frame f runs tick f + 1, and delivers what was clicked as it began.
  loop.onFrame = [&](std::int64_t f) {
    now = static_cast<double>(f + 1) / 60.0;
    for (const ReplayEvent& t : touches) {
      if (t.tick != f + 1) continue;
      SDL_Event e{};
      e.type = t.kind == ReplayEvent::Kind::Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      e.button.windowID = SDL_GetWindowID(window.window());
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = e.type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.x = static_cast<int>(t.x);
      e.button.y = static_cast<int>(480 - t.y);  // the window's y runs down
      ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
  };
  const ro::sdl::LoopResult result = window.run(engine, app, loop);
  EXPECT_EQ(result.ticks, ticks);
}

TEST(WindowReplay, ARunClickedInTheWindowKeepsTheHeadlessProofsReplayAndReplaysHeadless) {
  const Replay proof = parsed(checkerReplay(2));
  TempDir data;
  playInTheWindow(2, proof.events, proof.ticks + 30, data.path());
  const std::string kept = readFile(data / "replays/level2-last.replay");
  const Replay clicked = parsed(kept);
  EXPECT_EQ(clicked.events, proof.events);
  EXPECT_EQ(clicked.ticks, proof.ticks);
  EXPECT_EQ(clicked.cleared, proof.cleared);
  EXPECT_EQ(clicked.score, proof.score);
  EXPECT_EQ(readFile(data / "replays/level2-best.replay"), kept);

  writeFile(data / "clicked.replay", kept);
  const RunResult r =
      runBinary({"--replay", (data / "clicked.replay").string(), "--headless"}, data.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(" set NHIGH_SCORE2 " + std::to_string(proof.score) + "\n"),
            std::string::npos);
}

// Played in the binary's window in real time (a level-1 run: about eight seconds).
TEST(WindowReplay, AHeadlessReplayPlaysToItsEndInTheWindowWhichTellsAnAlteredOne) {
  TempDir scratch;
  const std::string good = checkerReplay(1);
  const Replay proof = parsed(good);
  std::string altered = good;
  const std::string outcome = "outcome cleared " + std::to_string(proof.score) + "\n";
  altered.replace(altered.find(outcome), outcome.size(), "outcome cleared 0\n");
  writeFile(scratch / "good.replay", good);
  writeFile(scratch / "altered.replay", altered);
  const std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "SDL_RENDER_DRIVER=software",
                                        "RO_MAX_TICKS=" + std::to_string(proof.ticks + 10),
                                        "ASAN_OPTIONS=detect_leaks=0"};

  const RunResult watched =
      runBinary({"--replay", (scratch / "good.replay").string()}, scratch.path(), env);
  EXPECT_EQ(watched.status, 0) << watched.err;
  EXPECT_EQ(watched.err, "");

  const RunResult told =
      runBinary({"--replay", (scratch / "altered.replay").string()}, scratch.path(), env);
  EXPECT_EQ(told.status, 2);
  EXPECT_EQ(told.err, "robo-orchard: " + (scratch / "altered.replay").string() +
                          ": does not replay to its recorded end: recorded cleared with score 0 "
                          "at tick " +
                          std::to_string(proof.ticks) + ", replayed cleared with score " +
                          std::to_string(proof.score) + " at tick " + std::to_string(proof.ticks) +
                          "\n");
}

}  // namespace
}  // namespace game::test
