// Which runs a level keeps: every finished run as its last, and as its best only when it beats
// the best kept, or when what is kept there cannot be replayed by this game.
#include "replay/run_archive.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "levels/level_table.h"
#include "replay/course_id.h"
#include "replay/replay_format.h"
#include "ro/null/memory_shelf.h"

namespace game {
namespace {

// Level 2 is the default because the test looks at level 2's files.
Replay run(int score, bool cleared, std::int64_t ticks = 600, int level = 2) {
  Replay r;
  r.level = level;
  r.course = courseId(*levelRecord(level));
  r.seed = 1000;
  r.ticks = ticks;
  r.score = score;
  r.cleared = cleared;
  r.events = {{1, ReplayEvent::Kind::Down, 0, 400, 240}, {2, ReplayEvent::Kind::Up, 0, 400, 240}};
  return r;
}

struct Keeping {
  const char* name;
  std::optional<std::string> bestKept;  // the text in the best file before the run
  Replay finished;
  bool replacesBest;
};

class KeepRunTest : public ::testing::TestWithParam<Keeping> {};

TEST_P(KeepRunTest, TheLastIsAlwaysTheRunAndTheBestOnlyWhenItShouldBe) {
  const Keeping& c = GetParam();
  ro::null::MemoryShelf files;
  if (c.bestKept) files.files["replays/level2-best.replay"] = *c.bestKept;
  keepRun(files, c.finished);
  const std::string text = formatReplay(c.finished);
  EXPECT_EQ(files.files["replays/level2-last.replay"], text);
  // The kept text is read only when the best should stay, so a case with no best before the run
  // must expect a replacement.
  EXPECT_EQ(files.files["replays/level2-best.replay"], c.replacesBest ? text : *c.bestKept);
  // Exactly the last and the best: a replaced or unreadable best leaves no extra file behind.
  EXPECT_EQ(files.files.size(), 2u);
}

// The score decides first and a clear breaks a tie, so a lost 2 stays ahead of a cleared 1. Ticks
// do not count: at an equal score and outcome, the kept run of 700 ticks is not replaced by one of
// 500.
INSTANTIATE_TEST_SUITE_P(
    Runs, KeepRunTest,
    ::testing::Values(
        Keeping{"TheFirstRun", std::nullopt, run(0, false), true},
        Keeping{"AHigherScore", formatReplay(run(1, false)), run(2, false), true},
        Keeping{"ALowerScore", formatReplay(run(2, true)), run(1, false), false},
        Keeping{"ALowerScoreThatClears", formatReplay(run(2, false)), run(1, true), false},
        Keeping{"AnEqualRunKeepsTheFirst", formatReplay(run(2, true, 700)), run(2, true, 500),
                false},
        Keeping{"AClearOverALossOfTheSameScore", formatReplay(run(2, false)), run(2, true), true},
        Keeping{"ALossUnderAClearOfTheSameScore", formatReplay(run(2, true)), run(2, false), false},
        Keeping{"ADamagedBest", std::string("robo-orchard replay 1\nlevel 2\n"), run(0, false),
                true},
        Keeping{"ABestOfAnotherCourse",
                [] {
                  // Only the id is changed, at the same length. By score the kept run would win, a
                  // cleared 2 against a lost 1, so it gives way only because its course is not
                  // this level's.
                  std::string t = formatReplay(run(2, true));
                  const std::string id = courseIdText(courseId(*levelRecord(2)));
                  return t.replace(t.find(id), id.size(), "0000000000000000");
                }(),
                run(1, false), true},
        Keeping{"ABestOfAnotherLevel", formatReplay(run(1, true, 300, 1)), run(0, false), true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game
