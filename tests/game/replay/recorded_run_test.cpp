// Runs of the real game recorded as they are played, through the headless runner's scripts, and
// played back from what they kept: each replays to the very same trace, tick for tick; a replay
// whose claims were altered is caught; the watcher cannot change a replay; and the level keeps
// its last and best runs as it should.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "levels/level_table.h"
#include "replay/replay_format.h"
#include "replay_run_support.h"
#include "temp_files.h"

namespace game::test {
namespace {

using ro::test::readFile;
using ro::test::TempDir;
using ro::test::writeFile;

std::string lastRun(const TempDir& data, int level) {
  return readFile(data / ("replays/level" + std::to_string(level) + "-last.replay"));
}
std::string bestRun(const TempDir& data, int level) {
  return readFile(data / ("replays/level" + std::to_string(level) + "-best.replay"));
}
Replay parsed(const std::string& text) {
  ReplayRead read = parseReplay(text);
  EXPECT_TRUE(read.replay) << read.line << ": " << read.problem;
  return read.replay.value_or(Replay{});
}

// Taps every `every` ticks, `count` times, starting after `after` ticks.
std::string taps(int after, int every, int count) {
  std::string s = "tick " + std::to_string(after) + "\n";
  for (int i = 0; i < count; ++i) s += "tap 400 240\ntick " + std::to_string(every - 1) + "\n";
  return s;
}

struct ScriptedRun {
  const char* name;
  int level;
  std::function<std::string()> script;
  const char* shows;  // words of a trace line the run must have
  bool cleared;
  std::string progress = {};  // progress.txt before the run
};

bool hasWords(const Lines& trace, const std::string& words) {
  return std::any_of(trace.begin(), trace.end(),
                     [&](const std::string& l) { return l.ends_with(" " + words); });
}

class ScriptedRunTest : public ::testing::TestWithParam<ScriptedRun> {};

TEST_P(ScriptedRunTest, ReplaysToTheSameTraceTickForTick) {
  const ScriptedRun& c = GetParam();
  TempDir data;
  if (!c.progress.empty()) writeFile(data / "progress.txt", c.progress);
  const Lines played = playScript(c.script(), c.level, data.path());
  const std::string kept = lastRun(data, c.level);
  const Replay replay = parsed(kept);
  EXPECT_EQ(replay.cleared, c.cleared);
  EXPECT_EQ(replay.seed, 1000);

  const Replayed again = replayHeadless(kept);
  EXPECT_EQ(again.mismatch, std::nullopt);
  EXPECT_EQ(again.trace, ticksBetween(played, 0, replay.ticks));
  EXPECT_TRUE(hasWords(again.trace, c.shows)) << c.shows;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ScriptedRunTest,
    ::testing::Values(
        ScriptedRun{"Level1Cleared", 1, [] { return checkerScript(1); }, "set LV1CLEAR 1", true},
        ScriptedRun{"Level10Cleared", 10, [] { return checkerScript(10); }, "set NHIGH_SCORE10 9",
                    true},
        ScriptedRun{"LostToAPipe", 2, [] { return "tap 400 240\n" + taps(300, 3, 60); },
                    "sound Sounds/sfx_sounds_damage1.wav", false},
        ScriptedRun{"LostToAMissedApple", 4, [] { return std::string("tap 400 240\nwait 12\n"); },
                    "sound Sounds/falling.wav", false},
        // The touch held when the game went away ends as it comes back, in a tick without time.
        ScriptedRun{"BackFromTheBackgroundWhileHolding", 3,
                    [] {
                      return std::string(
                          "tap 400 240\ntick 200\ndown 400 240\ntick 20\nbackground\ntick 5\n"
                          "foreground\ntick 30\ntap 400 240\nwait 14\n");
                    },
                    "volume 1", false},
        ScriptedRun{"SoundOffWithAnAttemptCountAndABest", 2, [] { return checkerScript(2); },
                    "set TRY 42", true, "NHIGH_SCORE2=5\nSOUND=1\nTRY=41\n"},
        // Keys reach the level as touches of their own, and are kept as such.
        ScriptedRun{"PlayedWithTheKeyboard", 5,
                    [] {
                      return std::string(
                          "press space\ntick\nrelease space\ntick 150\npress up\ntick 40\n"
                          "release up\ntick 60\npress space\ntick 2\nrelease space\nwait 14\n");
                    },
                    "log touchPoint.x..400.000000", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A level reached through the menus starts its run at the tick that set it up; played back, it
// opens at start-up instead, and its trace from its first tick on is the same, shifted.
TEST(RecordedRun, ALevelOpenedFromTheLevelSelectReplaysAsIfOpenedAtStartUp) {
  TempDir data;
  writeFile(data / "progress.txt", "LV1CLEAR=1\n");  // level 2 open in the level select
  const std::string toLevel2 = "wait 7.5\ntap 350 115\nwait 1.5\ntap 275 279\nwait 3.5\n";
  const Lines played =
      playScript(toLevel2 + "tap 400 240\n" + taps(250, 7, 30) + "wait 14\n", 0, data.path());
  std::int64_t setUp = -1;
  for (const std::string& line : played) {
    if (line.ends_with(" scene GameScene2 fade 3.0")) setUp = std::stoll(line);
  }
  ASSERT_GT(setUp, 0);
  const std::string kept = lastRun(data, 2);
  const Replay replay = parsed(kept);
  const Replayed again = replayHeadless(kept);
  EXPECT_EQ(again.mismatch, std::nullopt);
  EXPECT_EQ(ticksBetween(again.trace, 1, replay.ticks),
            shifted(ticksBetween(played, setUp + 1, setUp + replay.ticks), setUp));
}

// The script cut short after its tick `last`: what a window closed then would have played.
std::string cutAfter(const std::string& script, std::int64_t last) {
  std::istringstream in(script);
  std::string out;
  std::int64_t at = 0;
  for (std::string line; std::getline(in, line) && at < last;) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    std::int64_t ticks = 0;
    if (command == "tick") {
      ticks = 1;
      words >> ticks;
    } else if (command == "wait") {
      double seconds = 0;
      words >> seconds;
      ticks = std::llround(seconds * 60);
    } else if (command == "tap") {
      ticks = 1;
    }
    if (at + ticks > last) {
      out += "tick " + std::to_string(last - at) + "\n";
      break;
    }
    out += line + "\n";
    at += ticks;
  }
  return out;
}

// A cleared run is all or nothing. The game closed between the clear check and the panel (the
// window shut, the script at its end) used to keep the clear alone: no best score, no replay,
// nothing for the leaderboard. It keeps now what the panel would have, in a replay
// that plays back to that panel; closed before the clear check, it keeps nothing.
TEST(RecordedRun, AClearClosedBeforeItsPanelKeepsWhatThePanelWouldHave) {
  TempDir whole;
  const Lines played = playScript(checkerScript(1), 1, whole.path());
  const std::string kept = bestRun(whole, 1);
  const Replay replay = parsed(kept);
  std::int64_t clearTick = -1;
  for (const std::string& line : played) {
    if (line.ends_with(" set LV1CLEAR 1")) clearTick = std::stoll(line);
  }
  ASSERT_GT(clearTick, 0);
  ASSERT_LT(clearTick + 30, replay.ticks);

  TempDir closed;
  const Lines cut = playScript(cutAfter(checkerScript(1), clearTick + 30), 1, closed.path());
  // The panel's replay, to the byte, but for the state hashes of the seconds the game never
  // reached: it keeps those of the seconds it played through.
  for (const std::string& run : {bestRun(closed, 1), lastRun(closed, 1)}) {
    Replay closedReplay = parsed(run);
    ASSERT_LT(closedReplay.stateHashes.size(), replay.stateHashes.size());
    EXPECT_EQ(closedReplay.stateHashes,
              std::vector<std::uint32_t>(replay.stateHashes.begin(),
                                         replay.stateHashes.begin() +
                                             static_cast<std::ptrdiff_t>(
                                                 closedReplay.stateHashes.size())));
    closedReplay.stateHashes = replay.stateHashes;
    EXPECT_EQ(formatReplay(closedReplay), kept);
  }
  const std::string score = std::to_string(replay.score);
  EXPECT_NE(readFile(closed / "progress.txt").find("NHIGH_SCORE=" + score + "\n"),
            std::string::npos);
  // The same play up to the close, then the panel's store writes at the close's tick.
  EXPECT_EQ(ticksBetween(cut, 0, clearTick + 29), ticksBetween(played, 0, clearTick + 29));
  EXPECT_EQ(ticksBetween(cut, clearTick + 30, clearTick + 30),
            (Lines{std::to_string(clearTick + 30) + " set NHIGH_SCORE " + score,
                   std::to_string(clearTick + 30) + " flush"}));
  EXPECT_EQ(replayHeadless(bestRun(closed, 1)).mismatch, std::nullopt);

  TempDir early;
  playScript(cutAfter(checkerScript(1), clearTick - 1), 1, early.path());
  EXPECT_FALSE(std::filesystem::exists(early / "replays"));
  EXPECT_EQ(readFile(early / "progress.txt").find("LV1CLEAR"), std::string::npos);
}

// The watcher's own touches and keys are dropped while a replay plays: it runs as recorded.
TEST(RecordedRun, NothingTheWatcherDoesReachesAReplay) {
  const Replayed clean = replayHeadless(checkerReplay(3));
  const Replayed meddled = replayHeadless(checkerReplay(3), [](ro::Stage& stage) {
    stage.queueTouchBegan({0, {400, 240}});
    stage.queueTouchEnded({0, {400, 240}});
    stage.queueTouchBegan({5, {470, 92}});
    stage.queueKeyReleased(ro::Key::Escape);
  });
  EXPECT_EQ(clean.mismatch, std::nullopt);
  EXPECT_EQ(meddled.mismatch, std::nullopt);
  EXPECT_EQ(meddled.trace, clean.trace);
}

struct Tampering {
  const char* name;
  int level;  // whose checker replay is altered
  std::function<std::string(const Replay&, std::string)> alter;
  std::function<std::string(const Replay&)> said;  // a part of the mismatch
};

class TamperedReplayTest : public ::testing::TestWithParam<Tampering> {};

std::string swapped(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}
std::string ticks(std::int64_t t) { return "ticks " + std::to_string(t) + "\n"; }
std::string inSecondOf(std::int64_t tick) {
  const std::int64_t second = (tick - 1) / 60 + 1;
  return "; its state first differs from the recording in second " + std::to_string(second) +
         " (run ticks " + std::to_string(second * 60 - 59) + " to " + std::to_string(second * 60) +
         ")";
}
std::string eventCount(const Replay& r, int more) {
  return "events " + std::to_string(static_cast<int>(r.events.size()) + more) + "\n";
}
std::string end(const Replay& r, int score, std::int64_t tick) {
  return std::string(r.cleared ? "cleared" : "lost") + " with score " + std::to_string(score) +
         " at tick " + std::to_string(tick);
}

TEST_P(TamperedReplayTest, IsCaughtAndSaysWhatDiffers) {
  const Tampering& c = GetParam();
  const Replay original = parsed(checkerReplay(c.level));
  const std::string text = c.alter(original, checkerReplay(c.level));
  ASSERT_TRUE(parseReplay(text).replay) << "still a well-formed replay";
  const Replayed again = replayHeadless(text);
  ASSERT_TRUE(again.mismatch.has_value());
  EXPECT_NE(again.mismatch->find(c.said(original)), std::string::npos) << *again.mismatch;
}

INSTANTIATE_TEST_SUITE_P(
    Claims, TamperedReplayTest,
    ::testing::Values(
        Tampering{"ALowerScore", 3,
                  [](const Replay&, std::string t) {
                    return swapped(t, "outcome cleared 6\n", "outcome cleared 5\n");
                  },
                  [](const Replay& r) {
                    return "does not replay to its recorded end: recorded " + end(r, 5, r.ticks) +
                           ", replayed " + end(r, 6, r.ticks);
                  }},
        Tampering{"ALoss", 3,
                  [](const Replay&, std::string t) {
                    return swapped(t, "outcome cleared 6\n", "outcome lost 6\n");
                  },
                  [](const Replay& r) {
                    return "recorded lost with score 6 at tick " + std::to_string(r.ticks) +
                           ", replayed cleared";
                  }},
        Tampering{"ALaterEnd", 3,
                  [](const Replay& r, std::string t) {
                    return swapped(t, ticks(r.ticks), ticks(r.ticks + 1));
                  },
                  [](const Replay& r) {
                    return "recorded " + end(r, r.score, r.ticks + 1) + ", replayed " +
                           end(r, r.score, r.ticks);
                  }},
        Tampering{"AnEarlierEnd", 3,
                  [](const Replay& r, std::string t) {
                    return swapped(t, ticks(r.ticks), ticks(r.ticks - 1));
                  },
                  [](const Replay& r) {
                    return "had not ended by its last tick (recorded " +
                           end(r, r.score, r.ticks - 1) + ")";
                  }},
        Tampering{"AShotLess", 3,
                  [](const Replay& r, std::string t) {
                    // The second press and its release go: one apple fewer.
                    const auto& down = r.events[2];
                    const auto& up = r.events[3];
                    t = swapped(t, std::to_string(down.tick) + " down 0 400 240\n", "");
                    t = swapped(t, std::to_string(up.tick) + " up 0 400 240\n", "");
                    return swapped(t, "events " + std::to_string(r.events.size()) + "\n",
                                   "events " + std::to_string(r.events.size() - 2) + "\n");
                  },
                  [](const Replay&) { return std::string("does not replay to its recorded end"); }},
        Tampering{"ALetGoOfNothing", 3,
                  [](const Replay& r, std::string t) {
                    t = swapped(t, "1 down 0 400 240\n", "1 up 9 1 1\n1 down 0 400 240\n");
                    return swapped(t, "events " + std::to_string(r.events.size()) + "\n",
                                   "events " + std::to_string(r.events.size() + 1) + "\n");
                  },
                  [](const Replay& r) {
                    return "replays to its recorded end (" + end(r, r.score, r.ticks) +
                           ") with other touches";
                  }},
        // The second press a tick later: the robot rose a tick less, from then on.
        Tampering{"APressMoved", 3,
                  [](const Replay& r, std::string t) {
                    const std::int64_t at = r.events[2].tick;
                    return swapped(t, "\n" + std::to_string(at) + " down",
                                   "\n" + std::to_string(at + 1) + " down");
                  },
                  [](const Replay& r) { return inSecondOf(r.events[2].tick); }},
        // Without the press on the prompt, the run never starts.
        Tampering{"NoPromptPress", 3,
                  [](const Replay& r, std::string t) {
                    t = swapped(t, "\n1 down 0 400 240\n", "\n");
                    t = swapped(t, "\n" + std::to_string(r.events[1].tick) + " up 0 400 240\n",
                                "\n");
                    return swapped(t, eventCount(r, 0), eventCount(r, -2));
                  },
                  [](const Replay& r) {
                    return "had not ended by its last tick (recorded " + end(r, r.score, r.ticks) +
                           ")" + inSecondOf(1);
                  }},
        // A state the run did not have: the game's rules changed, or the file was edited.
        Tampering{"AStateHashAltered", 3,
                  [](const Replay& r, std::string t) {
                    char altered[9];
                    std::snprintf(altered, sizeof altered, "%08x", r.stateHashes[2] ^ 1u);
                    const auto first = t.find('\n', t.find("\nhashes ") + 1) + 1;
                    return t.replace(first + 2 * 9, 8, altered);  // the third second's
                  },
                  [](const Replay& r) {
                    return "replays to its recorded end (" + end(r, r.score, r.ticks) +
                           ") through other states" + inSecondOf(121);
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// Old runs of the rules still played stay provable: a replay of format 1 (no rules line, no state
// hashes) of the same run replays to the same trace, and a false one is still caught.
TEST(RecordedRun, AFormatOneReplayOfTheseRulesStillProves) {
  Replay run = parsed(checkerReplay(3));
  ASSERT_EQ(run.rules, 1) << "format 1 runs are of rules version 1: a later one refuses them";
  run.format = 1;
  run.stateHashes.clear();
  const std::string old = formatReplay(run);
  ASSERT_TRUE(old.starts_with("robo-orchard replay 1\nlevel 3\n")) << old;
  const Replayed again = replayHeadless(old);
  EXPECT_EQ(again.mismatch, std::nullopt);
  EXPECT_EQ(again.trace, replayHeadless(checkerReplay(3)).trace);

  const Replayed forged =
      replayHeadless(swapped(old, "outcome cleared 6\n", "outcome cleared 5\n"));
  ASSERT_TRUE(forged.mismatch);
  EXPECT_NE(forged.mismatch->find("does not replay to its recorded end"), std::string::npos);
  EXPECT_EQ(forged.mismatch->find("second"), std::string::npos) << "format 1 has no hashes";
}

// A better run replaces the best; a worse or an equal one is only the last.
TEST(RecordedRun, TheBestIsReplacedOnlyByABetterRun) {
  TempDir data;
  playScript(checkerScript(2), 2, data.path());  // cleared with 2
  const std::string firstClear = lastRun(data, 2);
  EXPECT_EQ(bestRun(data, 2), firstClear);

  playScript("tap 400 240\nwait 12\n", 2, data.path());  // lost with 0
  const std::string loss = lastRun(data, 2);
  EXPECT_EQ(parsed(loss).score, 0);
  EXPECT_EQ(bestRun(data, 2), firstClear);

  playScript(checkerScript(2), 2, data.path());  // cleared with 2 again, on a later attempt
  const std::string secondClear = lastRun(data, 2);
  EXPECT_NE(secondClear, firstClear);
  EXPECT_EQ(parsed(secondClear).attempt, 1);
  EXPECT_EQ(bestRun(data, 2), firstClear) << "an equal run keeps the first";

  writeFile(data / "replays/level2-best.replay", "damaged\n");
  playScript("tap 400 240\nwait 12\n", 2, data.path());
  EXPECT_EQ(bestRun(data, 2), lastRun(data, 2)) << "a best that cannot be replayed is replaced";
}

// Left with the back key before its panel, a run is not a run that counts: nothing is kept.
TEST(RecordedRun, ARunThePlayerLeftKeepsNothing) {
  TempDir data;
  playScript("tap 400 240\ntick 100\nkey back\nwait 3\n", 3, data.path());
  EXPECT_FALSE(std::filesystem::exists(data / "replays"));
}

}  // namespace
}  // namespace game::test
