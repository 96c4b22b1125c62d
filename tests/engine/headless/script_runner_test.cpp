// Running scripts against a small application: input timing, quitting, the background, the
// store commands, dumps and the clock a run reads.
#include "ro/headless/script_runner.h"

#include <ctime>

#include "headless_fixture.h"
#include "ro/scene.h"

namespace ro::headless::test {
namespace {

// Logs every touch and key it gets; the back key ends it.
class EchoApp final : public Application {
 public:
  explicit EchoApp(Engine& engine) : engine_(engine) {}
  bool launchFinished() override {
    auto scene = Scene::create(engine_, "EchoScene");
    auto layer = Layer::create(engine_);
    layer->addTouchListener(
        {[this](const Touch& t) {
           engine_.log("began %g %g", t.location.x, t.location.y);
           return true;
         },
         [this](const Touch& t) { engine_.log("ended %g %g", t.location.x, t.location.y); }});
    layer->addKeyListener({[this](Key k) {
      if (isBackKey(k)) {
        engine_.stage().end();
      } else {
        engine_.log("key %d", static_cast<int>(k));
      }
    }});
    scene->addChild(layer);
    engine_.stage().runWithScene(scene);
    return true;
  }
  void enteredBackground() override {
    engine_.stage().pause();
    engine_.sound().setVolume(0);
  }
  void willEnterForeground() override {
    engine_.stage().resume();
    engine_.sound().setVolume(1);
  }

 private:
  Engine& engine_;
};

class ScriptRunnerTest : public HeadlessTest {
 protected:
  ScriptRunnerTest() { app.launchFinished(); }
  // Runs the script and returns the trace lines it added.
  std::vector<std::string> run(const std::string& text, int expectedStatus = 0) {
    out.str("");
    const Script script = parseScript(text);
    EXPECT_FALSE(script.error);
    EXPECT_EQ(runScript(script, "test.script", *platform, app, err), expectedStatus);
    return lines();
  }
  EchoApp app{engine()};
  std::ostringstream err;
};

using Lines = std::vector<std::string>;

TEST_F(ScriptRunnerTest, TouchesAndKeysReachTheGameInTheNextTick) {
  EXPECT_EQ(run("tap 10 20.5\ntick\ndown 1 2\nkey space\nup 3 4\ntick\nkey f5\ntick 2"),
            (Lines{"1 log began 10 20.5", "2 log ended 10 20.5", "3 log began 1 2", "3 log key 3",
                   "3 log ended 3 4", "4 log key 4"}));
  EXPECT_EQ(stage().tickIndex(), 5);
}

TEST_F(ScriptRunnerTest, WaitRunsRoundedTicks) {
  run("wait 0.5\ntick 0\nwait 0.025");
  EXPECT_EQ(stage().tickIndex(), 32);
}

TEST_F(ScriptRunnerTest, TheRunStopsWhenTheGameEnds) {
  EXPECT_EQ(run("tick\nkey back\ntick 100\nput TRY 1\ndump"), (Lines{"2 quit"}));
  EXPECT_EQ(stage().tickIndex(), 2);
}

TEST_F(ScriptRunnerTest, ATapThatEndsTheGameSendsNoTouchEnd) {
  EXPECT_EQ(run("key escape\ntap 5 5\ntick"), (Lines{"1 quit"}));
}

// Nothing runs in the background, and nothing that arrives there is acted on when the game
// comes back: a stray click on a paused level must not shoot. A touch held when the game went
// away ends in the first tick back, without a new press.
TEST_F(ScriptRunnerTest, TheBackgroundRunsNothingAndDropsWhatArrivesThere) {
  struct Case {
    const char* script;
    Lines trace;
  };
  const Case cases[] = {
      {"tick 2\nbackground\ntick 10\ntap 1 1\nkey space\nforeground\ntick",
       {"2 volume 0", "2 volume 1"}},
      {"down 4 5\ntick\nbackground\nup 6 7\nforeground\ntick\nup 8 9\ntick",
       {"1 log began 4 5", "1 volume 0", "1 volume 1", "2 log ended 4 5"}},
      {"down 4 5\ntick\nbackground\nforeground\nup 6 7\ntick",
       {"1 log began 4 5", "1 volume 0", "1 volume 1", "2 log ended 4 5"}},
      // Queued in the same frame as the switch, not yet delivered: it goes with the switch.
      {"tick\ndown 4 5\nbackground\nforeground\ntick 2", {"1 volume 0", "1 volume 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    platform.reset();
    platform = std::make_unique<HeadlessPlatform>(
        HeadlessOptions{.assets = assets.path(), .dataDir = data.path(), .clock = 1000}, out);
    EchoApp fresh(engine());
    fresh.launchFinished();
    out.str("");
    EXPECT_EQ(runScript(parseScript(c.script), "test.script", *platform, fresh, err), 0);
    EXPECT_EQ(lines(), c.trace);
  }
}

TEST_F(ScriptRunnerTest, PutWritesThroughTheTracedStoreAndStoreListsInKeyOrder) {
  std::filesystem::remove(data.path() / "progress.txt");
  EXPECT_EQ(run("put b 2\ntick\nput A 1\nput _z 3\nput b -5\nstore"),
            (Lines{"0 set b 2", "0 flush", "1 set A 1", "1 flush", "1 set _z 3", "1 flush",
                   "1 set b -5", "1 flush", "1 stored A 1", "1 stored _z 3", "1 stored b -5"}));
  EXPECT_EQ(readFile(data.path() / "progress.txt"), "A=1\n_z=3\nb=-5\n");
}

TEST_F(HeadlessTest, StoreListsWhatAnEarlierRunLeft) {
  platform.reset();
  std::ofstream(data.path() / "progress.txt") << "TRY=3\nLV1CLEAR=1\n";
  platform = std::make_unique<HeadlessPlatform>(
      HeadlessOptions{.assets = assets.path(), .dataDir = data.path(), .clock = 1000}, out);
  EchoApp app(engine());
  std::ostringstream err;
  EXPECT_EQ(runScript(parseScript("store"), "s", *platform, app, err), 0);
  EXPECT_EQ(lines(), (Lines{"0 stored LV1CLEAR 1", "0 stored TRY 3"}));
}

// --clock makes a run repeat; without it the game is seeded from the real time, as in the window.
TEST_F(HeadlessTest, TheClockIsTheGivenSecondOrElseTheWallClock) {
  EXPECT_EQ(engine().clock().nowSeconds(), 1000);
  platform.reset();
  platform = std::make_unique<HeadlessPlatform>(
      HeadlessOptions{.assets = assets.path(), .dataDir = data.path(), .clock = std::nullopt}, out);
  const std::int64_t before = std::time(nullptr);
  const std::int64_t now = engine().clock().nowSeconds();
  EXPECT_GE(now, before);
  EXPECT_LE(now, static_cast<std::int64_t>(std::time(nullptr)));
}

TEST_F(ScriptRunnerTest, AnEmptyStoreListsNothing) { EXPECT_EQ(run("store"), Lines{}); }

TEST_F(ScriptRunnerTest, DumpIsOneLineStampedWithTheTick) {
  const Lines l = run("tick 3\ndump");
  ASSERT_EQ(l.size(), 1u);
  EXPECT_TRUE(l[0].starts_with(R"(3 dump {"scene":"EchoScene","transition":null,"nodes":[)"))
      << l[0];
  EXPECT_TRUE(l[0].ends_with("]}"));
}

}  // namespace
}  // namespace ro::headless::test
