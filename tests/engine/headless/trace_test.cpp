// The trace line each service call and stage event prints, and the tick it is stamped with.
#include <functional>

#include "headless_fixture.h"
#include "ro/scene.h"

namespace ro::headless::test {
namespace {

// Each parameterised case makes one call on the engine and compares the whole captured output with
// one expected line, so a surplus line fails just as a wrong one does. The tests at the end run
// several steps in a row to check what a single call can't show: the stamp after some ticks, the
// sign-in state, and the file a store writes. Both kinds read the output that the fixture
// collects.
struct TraceCase {
  // Becomes the last part of the test's name through caseName, so GoogleTest needs it unique
  // within its instantiation and free of spaces and punctuation.
  const char* what;
  // Takes the engine as an argument because the cases are built before the fixture that owns the
  // engine exists.
  std::function<void(Engine&)> call;
  // Holds no newline, since PrintsOneLine adds it. The leading 0 is the tick: no case here ticks
  // the stage.
  std::string line;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one HeadlessTest already has.
class TraceLineTest : public HeadlessTest, public ::testing::WithParamInterface<TraceCase> {};

TEST_P(TraceLineTest, PrintsOneLine) {
  GetParam().call(engine());
  EXPECT_EQ(out.str(), GetParam().line + "\n");
}

std::string caseName(const ::testing::TestParamInfo<TraceCase>& info) { return info.param.what; }

// The lines also pin what is left out and how numbers look. The play case passes true, 2, -1 and 0
// but expects only the path, and a volume of 1.0f prints as "1", while a scene's duration keeps
// one decimal, as in "0.0".
INSTANTIATE_TEST_SUITE_P(
    Services, TraceLineTest,
    ::testing::Values(
        TraceCase{"Preload", [](Engine& e) { e.sound().preload("Sounds/coin9.wav"); },
                  "0 preload Sounds/coin9.wav"},
        TraceCase{"PlayAtAnyVolume",
                  [](Engine& e) { e.sound().play("Sounds/coin8.wav", true, 2, -1, 0); },
                  "0 sound Sounds/coin8.wav"},
        TraceCase{"VolumeZero", [](Engine& e) { e.sound().setVolume(0); }, "0 volume 0"},
        TraceCase{"VolumeOne", [](Engine& e) { e.sound().setVolume(1.0f); }, "0 volume 1"},
        TraceCase{"VolumeHalf", [](Engine& e) { e.sound().setVolume(0.5f); }, "0 volume 0.5"},
        TraceCase{"StopMusic", [](Engine& e) { e.sound().stopAllMusic(); }, "0 stopMusic"},
        TraceCase{"Set", [](Engine& e) { e.store().setInt("SOUND", 1); }, "0 set SOUND 1"},
        TraceCase{"SetNegative", [](Engine& e) { e.store().setInt("TRY", -4); }, "0 set TRY -4"},
        TraceCase{"Flush", [](Engine& e) { e.store().flush(); }, "0 flush"},
        TraceCase{"ShowBanner", [](Engine& e) { e.bridge().showBanner(); }, "0 bridge showBanner"},
        TraceCase{"HideBanner", [](Engine& e) { e.bridge().hideBanner(); }, "0 bridge hideBanner"},
        TraceCase{"IsSignedIn", [](Engine& e) { e.bridge().isSignedIn(); }, "0 bridge isSignedIn"},
        TraceCase{"SignIn", [](Engine& e) { e.bridge().signIn(); }, "0 bridge signIn"},
        TraceCase{"SubmitScore", [](Engine& e) { e.bridge().submitScore("board.total", 42); },
                  "0 bridge submitScore board.total 42"},
        TraceCase{"ShowLeaderboards", [](Engine& e) { e.bridge().showLeaderboards(); },
                  "0 bridge showLeaderboards"},
        TraceCase{"Log", [](Engine& e) { e.log("touchPoint.x..%f", 400.0); },
                  "0 log touchPoint.x..400.000000"},
        TraceCase{"LogKeepsOneLine", [](Engine& e) { e.log("a\nb\r"); }, "0 log a\\nb\\r"},
        TraceCase{"SceneNone",
                  [](Engine& e) { e.stage().runWithScene(Scene::create(e, "LoadingScene")); },
                  "0 scene LoadingScene none 0.0"},
        TraceCase{"SceneFade",
                  [](Engine& e) {
                    e.stage().replaceScene(Scene::create(e, "MenuScene"), TransitionKind::Fade,
                                           1.0);
                  },
                  "0 scene MenuScene fade 1.0"},
        TraceCase{"SceneCrossFade",
                  [](Engine& e) {
                    // The scene name is printed as given, small first letter included, but
                    // CrossFade becomes the single lower-case word "crossfade".
                    e.stage().replaceScene(Scene::create(e, "startScene"),
                                           TransitionKind::CrossFade, 0.1);
                  },
                  "0 scene startScene crossfade 0.1"},
        TraceCase{"Quit", [](Engine& e) { e.stage().end(); }, "0 quit"}),
    caseName);

// Identifiers that reach the trace (a configured leaderboard, a log line) may hold any byte; a
// control byte would act on a terminal showing the trace, or split it for a tool reading it.
// Each is printed as \xNN (\n and \r as before); every other byte, a backslash and UTF-8
// included, is printed as it is, so ordinary lines stay exactly what they were.
INSTANTIATE_TEST_SUITE_P(
    ControlBytes, TraceLineTest,
    ::testing::Values(
        TraceCase{"Escape",
                  [](Engine& e) { e.bridge().submitScore("board\x1b[2J\x1b]0;x\x07", 1); },
                  "0 bridge submitScore board\\x1b[2J\\x1b]0;x\\x07 1"},
        TraceCase{"Nul", [](Engine& e) { e.bridge().submitScore(std::string_view("a\0b", 3), 2); },
                  "0 bridge submitScore a\\x00b 2"},
        TraceCase{"TabAndDelete", [](Engine& e) { e.log("a\tb\x7f"); }, "0 log a\\x09b\\x7f"},
        TraceCase{"EveryOtherByteAsItIs",
                  [](Engine& e) { e.bridge().submitScore("pomme\\verte \xc3\xa4 ~", 3); },
                  "0 bridge submitScore pomme\\verte \xc3\xa4 ~ 3"}),
    caseName);

// The stamp counts finished ticks: the scene starts before the first and gets 0, the sound follows
// three ticks and gets 3, and the quit follows one more and gets 4.
TEST_F(HeadlessTest, LinesCarryTheTickTheyHappenIn) {
  stage().runWithScene(Scene::create(engine(), "A"));
  for (int i = 0; i < 3; ++i) stage().tick();
  engine().sound().play("Sounds/coin9.wav", false, 1, 0, 1);
  stage().tick();
  engine().stage().end();
  EXPECT_EQ(lines(),
            (std::vector<std::string>{"0 scene A none 0.0", "3 sound Sounds/coin9.wav", "4 quit"}));
}

TEST_F(HeadlessTest, SignedInOnlyAfterSigningIn) {
  // Asked first, so that a bridge that claimed to be signed in from the start would fail.
  EXPECT_FALSE(engine().bridge().isSignedIn());
  engine().bridge().signIn();
  EXPECT_TRUE(engine().bridge().isSignedIn());
}

// The second round writes the same value again, so a store that traced only real changes would
// print fewer than the four expected lines.
TEST_F(HeadlessTest, StoreWritesReachTheFileAndEveryCallIsTraced) {
  for (int i = 0; i < 2; ++i) {
    engine().store().setInt("SOUND", 1);
    engine().store().flush();
  }
  EXPECT_EQ(lines(),
            (std::vector<std::string>{"0 set SOUND 1", "0 flush", "0 set SOUND 1", "0 flush"}));
  // Two writes of one key leave one line in the file: the value is replaced, not appended.
  EXPECT_EQ(readFile(data.path() / "progress.txt"), "SOUND=1\n");
  EXPECT_EQ(engine().store().getInt("SOUND"), 1);
  // A key that was never set reads as 0.
  EXPECT_EQ(engine().store().getInt("TRY"), 0);
}

}  // namespace
}  // namespace ro::headless::test
