// The replay's text: a run reads back exactly as it was written, and anything damaged, foreign or
// beyond the bounds is refused as one problem at its line, the way a hostile file will meet it.
#include "replay/replay_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <functional>
#include <string>

#include "levels/level_table.h"
#include "replay/course_id.h"

namespace game {
namespace {

// A run in format 1, which games before the state hashes wrote and every game still reads.
Replay sample() {
  // The values sit at the edges of what the parser takes: score 6 is the most level 3 can give,
  // and the last touch falls in the run's last tick, 812, with the largest 32-bit id. The damage
  // cases search this text for lines such as 'ticks 812', so a value changed here must be changed
  // in them too.
  Replay r;
  r.format = 1;
  r.level = 3;
  // Looked up rather than written out: the parser refuses a course id that differs from the one of
  // the level named, so a fixed id would break the sample whenever level 3's data changed.
  r.course = courseId(*levelRecord(3));
  r.seed = 1700000000;
  r.sound = 1;
  r.attempt = 4;
  r.best = -5;
  r.ticks = 812;
  r.cleared = true;
  r.score = 6;
  using K = ReplayEvent::Kind;
  // Ticks may repeat but not fall, and the resume has to stand before the touches of its tick,
  // 300. The points take in a fraction, a value written with an exponent and a negative zero, each
  // a place where a decimal could lose something.
  r.events = {{1, K::Down, 0, 400, 240},
              {2, K::Up, 0, 400, 240},
              {300, K::Resume},
              {300, K::Down, 3, -12.5f, 480.25f},
              {300, K::Up, 3, 0.1f, 1e-05f},
              {812, K::Down, 2147483647, -0.0f, 799.999f}};
  return r;
}

// The same run in format 2: the rules it was played by, and a state hash for each second begun.
Replay sample2() {
  Replay r = sample();
  r.format = 2;
  r.rules = kRulesVersion;
  // 812 ticks at 60 to a hash are 13 full seconds (780 ticks) and one begun with the remaining 32,
  // so 14 hashes. The format 2 cases look for the line 'hashes 14', which follows from this count.
  r.stateHashes.assign(stateHashCount(r.ticks), 0x5e0c93a1u);
  // A small value needs leading zeros to fill its eight digits, so it shows that 0xf is written
  // 0000000f and not f.
  r.stateHashes[3] = 0x0000000fu;
  r.stateHashes.back() = 0xffffffffu;
  return r;
}

// Only the first match changes, so `from` must be specific enough to hit its own line; most
// callers include the line end, so that 'level 3' has to be the whole line. If `from` is absent
// the expectation fails and the text comes back unchanged, which keeps a stale case from going
// unnoticed.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(ReplayFormat, ARunReadsBackAsItWasWritten) {
  const Replay r = sample();
  const std::string text = formatReplay(r);
  // The header is pinned as literal text because files already written depend on it: writer and
  // parser could change together and still agree with each other in a round trip.
  EXPECT_TRUE(text.starts_with("robo-orchard replay 1\nlevel 3\ncourse " + courseIdText(r.course) +
                               "\nseed 1700000000\nsound 1\nattempt 4\nbest -5\nticks 812\n"
                               "outcome cleared 6\nevents 6\n1 down 0 400 240\n"))
      << text;
  EXPECT_NE(text.find("\n300 resume\n300 down 3 -12.5 480.25\n300 up 3 0.1 1e-05\n"),
            std::string::npos)
      << text;
  // Reading back is checked both ways: the parsed run equals the one written, and writing it again
  // gives the same bytes. The assertion has to stop the test on failure, since the next lines
  // dereference the optional.
  const ReplayRead read = parseReplay(text);
  ASSERT_TRUE(read.replay) << read.line << ": " << read.problem;
  EXPECT_EQ(*read.replay, r);
  EXPECT_EQ(formatReplay(*read.replay), text) << "one run, one text";
}

TEST(ReplayFormat, AFormatTwoRunReadsBackWithItsRulesAndStateHashes) {
  const Replay r = sample2();
  const std::string text = formatReplay(r);
  EXPECT_TRUE(text.starts_with("robo-orchard replay 2\nrules " + std::to_string(kRulesVersion) +
                               "\nlevel 3\ncourse "))
      << text;
  // The ending pins the minus sign of the negative zero, the order of events before hashes, and
  // the hashes' fixed width in lower case.
  EXPECT_TRUE(
      text.ends_with("\n812 down 2147483647 -0 799.999\nhashes 14\n5e0c93a1\n5e0c93a1\n"
                     "5e0c93a1\n0000000f\n5e0c93a1\n5e0c93a1\n5e0c93a1\n5e0c93a1\n"
                     "5e0c93a1\n5e0c93a1\n5e0c93a1\n5e0c93a1\n5e0c93a1\nffffffff\n"))
      << text;
  const ReplayRead read = parseReplay(text);
  ASSERT_TRUE(read.replay) << read.line << ": " << read.problem;
  EXPECT_EQ(*read.replay, r);
  EXPECT_EQ(formatReplay(*read.replay), text);
  // A format 1 text of the same run: the rules it could only have been played by, no hashes.
  const ReplayRead old = parseReplay(formatReplay(sample()));
  ASSERT_TRUE(old.replay);
  EXPECT_EQ(old.replay->format, 1);
  EXPECT_EQ(old.replay->rules, 1);
  EXPECT_TRUE(old.replay->stateHashes.empty());
}

TEST(ReplayFormat, TouchPointsKeepEveryBitOfTheirFloats) {
  // The values are those a decimal most easily spoils: 0.1 has no exact binary form, the neighbour
  // of 240 differs from it in the last bit only, and the others are negative zero, the smallest
  // normal and subnormal floats and the two largest magnitudes.
  for (const float v : {0.1f, 400.625f, std::nextafter(240.0f, 0.0f), -0.0f, 1.17549435e-38f,
                        1.4e-45f, FLT_MAX, -FLT_MAX}) {
    Replay r = sample();
    // Using v for x and -v for y tries both signs of each value. Tick 5 lies within the sample's
    // 812 ticks, so the run stays valid with this single event.
    r.events = {{5, ReplayEvent::Kind::Down, 1, v, -v}};
    const ReplayRead read = parseReplay(formatReplay(r));
    ASSERT_TRUE(read.replay) << v << ": " << read.problem;
    // Bits are compared because == holds 0.0 and -0.0 equal and would let a lost sign through.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(read.replay->events[0].x),
              std::bit_cast<std::uint32_t>(v));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(read.replay->events[0].y),
              std::bit_cast<std::uint32_t>(-v));
  }
}

// One row of either damage suite. `line` counts from 1, with 0 for a problem of the file as a
// whole, as in the Huge case. `name` becomes part of the test's name, so it must be unique in its
// suite and made of letters and digits.
struct Damaged {
  const char* name;
  std::function<std::string(std::string)> damage;  // applied to the sample's text
  int line;
  const char* problem;  // a part of it
};

class DamagedReplayTest : public ::testing::TestWithParam<Damaged> {};

TEST_P(DamagedReplayTest, IsOneProblemAtItsLine) {
  const Damaged& c = GetParam();
  const ReplayRead read = parseReplay(c.damage(formatReplay(sample())));
  EXPECT_FALSE(read.replay.has_value());
  EXPECT_EQ(read.line, c.line) << read.problem;
  EXPECT_NE(read.problem.find(c.problem), std::string::npos) << read.problem;
  // The problem stays on one line even when it quotes the offending text; a carriage return, for
  // one, is expected spelled out as a backslash and an r.
  EXPECT_EQ(read.problem.find('\n'), std::string::npos);
}

// Ignores the sample altogether, for input that was never a replay.
auto text(std::string t) {
  return [t](const std::string&) { return t; };
}
// The strings are captured by value because the returned function runs later, in the test body,
// when these parameters are gone. That is also where a failed search in `replaced` gets reported.
auto swap(std::string from, std::string to) {
  return [from, to](const std::string& s) { return replaced(s, from, to); };
}
// The sample with its event lines replaced by `events` (and the count made to match).
auto withEvents(std::string count, std::string events) {
  return [count, events](const std::string& s) {
    const auto header = s.find("events 6\n");
    return s.substr(0, header) + "events " + count + "\n" + events;
  };
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DamagedReplayTest,
    ::testing::Values(
        Damaged{"Empty", text(""), 1,
                "not a replay of this game (it would start "
                "'robo-orchard replay 2')"},
        Damaged{"AScript", text("wait 7.5\ntap 350 115\n"), 1, "not a replay of this game"},
        Damaged{"APicture", text("\x89PNG\r\n\x1a\n\0\0\0\rIHDR"), 1, "not a replay"},
        Damaged{"NewerFormat", swap("replay 1\n", "replay 3\n"), 1,
                "a replay of format 3, newer than this game reads (2)"},
        Damaged{"FormatZero", swap("replay 1\n", "replay 0\n"), 1, "not a replay"},
        Damaged{"FormatWithAZero", swap("replay 1\n", "replay 01\n"), 1, "not a replay"},
        Damaged{"WindowsLineEnds",
                [](std::string s) {
                  // The search resumes two bytes on, past the pair just written. From one byte on
                  // it would find the same line feed again and never end.
                  for (auto at = s.find('\n'); at != std::string::npos; at = s.find('\n', at + 2))
                    s.replace(at, 1, "\r\n");
                  return s;
                },
                1, "'\\r'"},
        Damaged{"CutShort", [](const std::string& s) { return s.substr(0, s.size() - 5); }, 16,
                "no line end: the file is cut short"},
        Damaged{"CutAtALine",
                [](const std::string& s) { return s.substr(0, s.rfind('\n', s.size() - 2) + 1); },
                16, "the file ends after 5 of its 6 events"},
        Damaged{"CutInTheHeader", [](const std::string& s) { return s.substr(0, s.find("ticks")); },
                8, "the file ends before its 'ticks' line"},
        Damaged{"NoLevel", swap("level 3\n", "level 11\n"), 2,
                "there is no level 11 (levels are 1 to 10)"},
        Damaged{"LevelZero", swap("level 3\n", "level 0\n"), 2, "there is no level 0"},
        Damaged{"LevelWithAZero", swap("level 3\n", "level 03\n"), 2, "there is no level 03"},
        Damaged{"TwoSpaces", swap("level 3\n", "level  3\n"), 2, "expected 'level N'"},
        Damaged{"TrailingSpace", swap("level 3\n", "level 3 \n"), 2, "expected 'level N'"},
        Damaged{"ForeignCourse",
                [](const std::string& s) {
                  // The new id is well formed, 16 lower-case digits, so it is refused for not
                  // matching level 3's course and not for its spelling.
                  return replaced(s, courseIdText(courseId(*levelRecord(3))), "0123456789abcdef");
                },
                3, "made on another version of level 3's course (course 0123456789abcdef; "},
        Damaged{"CourseOfAnotherLevel",
                [](const std::string& s) {
                  // A real id of this game, but of level 4: the id is held against the level named
                  // in the text, not against the whole table.
                  return replaced(s, courseIdText(courseId(*levelRecord(3))),
                                  courseIdText(courseId(*levelRecord(4))));
                },
                3, "another version of level 3's course"},
        Damaged{"CourseInCapitals",
                [](const std::string& s) {
                  // Capitals are the same number but another text, and one run may have one text
                  // only. The case relies on level 3's id having at least one letter, or nothing
                  // would be damaged.
                  std::string id = courseIdText(courseId(*levelRecord(3)));
                  for (char& c : id) c = static_cast<char>(std::toupper(c));
                  return replaced(s, courseIdText(courseId(*levelRecord(3))), id);
                },
                3, "expected 'course ID (16 hexadecimal digits)'"},
        Damaged{"SeedWithAPlus", swap("seed 1700000000\n", "seed +1700000000\n"), 4,
                "expected 'seed SECONDS'"},
        Damaged{"SeedPastSixtyFourBits", swap("seed 1700000000\n", "seed 9223372036854775808\n"), 4,
                "expected 'seed SECONDS'"},
        Damaged{"SoundPastThirtyTwoBits", swap("sound 1\n", "sound 2147483648\n"), 5,
                "expected 'sound VALUE' (a 32-bit whole number)"},
        Damaged{"HeaderOutOfOrder", swap("attempt 4\nbest -5\n", "best -5\nattempt 4\n"), 6,
                "expected 'attempt VALUE'"},
        Damaged{"NoTicks", swap("ticks 812\n", "ticks 0\n"), 8, "a run lasts 1 to 864000 ticks"},
        Damaged{"TooManyTicks", swap("ticks 812\n", "ticks 864001\n"), 8, "1 to 864000 ticks"},
        Damaged{"AnotherOutcome", swap("outcome cleared 6\n", "outcome won 6\n"), 9,
                "expected 'outcome cleared|lost SCORE'"},
        Damaged{"ScoreTheCourseCannotGive", swap("outcome cleared 6\n", "outcome cleared 7\n"), 9,
                "a score of 7 cannot be made on level 3 (0 to 6)"},
        Damaged{"NegativeScore", swap("outcome cleared 6\n", "outcome lost -1\n"), 9,
                "a score of -1 cannot be made"},
        Damaged{"TooManyEvents", swap("events 6\n", "events 16001\n"), 10,
                "a replay holds 0 to 16000 events"},
        Damaged{"MoreLinesThanEvents", swap("events 6\n", "events 5\n"), 16,
                "more lines than the 5 events the header counts"},
        Damaged{"TickZero", withEvents("1", "0 down 0 400 240\n"), 11,
                "tick 0 is outside the run's ticks 1 to 812"},
        Damaged{"TickPastTheEnd", withEvents("1", "813 up 0 400 240\n"), 11,
                "tick 813 is outside the run's ticks 1 to 812"},
        Damaged{"TicksBackwards", withEvents("2", "9 down 0 1 2\n8 up 0 1 2\n"), 12,
                "tick 8 comes after tick 9"},
        Damaged{"ResumeAfterATouch", withEvents("2", "9 down 0 1 2\n9 resume\n"), 12,
                "a tick's 'resume' comes first in its tick, and once"},
        Damaged{"ResumeTwice", withEvents("2", "9 resume\n9 resume\n"), 12, "'resume' comes first"},
        Damaged{"ATap", withEvents("1", "9 tap 0 1 2\n"), 11,
                "expected 'TICK down|up ID X Y' or 'TICK resume'"},
        Damaged{"NoY", withEvents("1", "9 down 0 1\n"), 11, "expected 'TICK down|up ID X Y'"},
        Damaged{"LongerDecimal", withEvents("1", "9 down 0 400.50 2\n"), 11, "expected 'TICK"},
        Damaged{"NotANumber", withEvents("1", "9 down 0 nan 2\n"), 11, "expected 'TICK"},
        Damaged{"Infinite", withEvents("1", "9 down 0 1 inf\n"), 11, "expected 'TICK"},
        Damaged{"PastTheFloats", withEvents("1", "9 down 0 1 1e39\n"), 11, "expected 'TICK"},
        Damaged{"TouchIdPastThirtyTwoBits", withEvents("1", "9 down 2147483648 1 2\n"), 11,
                "expected 'TICK"},
        Damaged{"ANulByte", withEvents("1", std::string("9 down 0 1 2\0\n", 14)), 11,
                "expected 'TICK"},
        Damaged{"ALongLine", withEvents("1", "9 down 0 1 " + std::string(60, '1') + "\n"), 11,
                "the line is longer than 64 bytes"},
        Damaged{"Huge", [](const std::string& s) { return s + std::string(kMaxReplayBytes, '#'); },
                0, "the file is larger than 1048576 bytes: not a replay"}),
    [](const auto& info) { return std::string(info.param.name); });

// The damage of a format 2 text, where it differs from format 1's: the rules and the hashes.
class DamagedFormatTwoTest : public ::testing::TestWithParam<Damaged> {};

// Adds to the format 1 test that damage is not reported as unsupported, the answer kept for
// replays another game could play.
TEST_P(DamagedFormatTwoTest, IsOneProblemAtItsLine) {
  const Damaged& c = GetParam();
  const ReplayRead read = parseReplay(c.damage(formatReplay(sample2())));
  EXPECT_FALSE(read.replay.has_value());
  EXPECT_FALSE(read.unsupported) << "a damaged replay is no replay of other rules";
  EXPECT_EQ(read.line, c.line) << read.problem;
  EXPECT_NE(read.problem.find(c.problem), std::string::npos) << read.problem;
}

// The format 2 sample with its hash lines replaced by `hashes` (and the count made to match).
auto withHashes(std::string count, std::string hashes) {
  return [count, hashes](const std::string& s) {
    return s.substr(0, s.find("hashes 14\n")) + "hashes " + count + "\n" + hashes;
  };
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DamagedFormatTwoTest,
    ::testing::Values(
        Damaged{"NoRules", swap("rules " + std::to_string(kRulesVersion) + "\n", ""), 2,
                "expected 'rules N'"},
        Damaged{"RulesZero", swap("rules " + std::to_string(kRulesVersion) + "\n", "rules 0\n"), 2,
                "expected 'rules N' (a whole number from 1)"},
        Damaged{"RulesWithAZero",
                swap("rules " + std::to_string(kRulesVersion) + "\n",
                     "rules 0" + std::to_string(kRulesVersion) + "\n"),
                2, "expected 'rules N'"},
        Damaged{"LevelAfterTheRules", swap("level 3\n", "level 11\n"), 3, "there is no level 11"},
        Damaged{"HashesCutOff",
                [](const std::string& s) { return s.substr(0, s.find("hashes 14\n")); }, 18,
                "the file ends before its 'hashes' line"},
        Damaged{"TooManyHashes", withHashes("14401", ""), 18,
                "a replay holds 0 to 14400 state hashes, not '14401'"},
        Damaged{"AHashInCapitals", withHashes("1", "5E0C93A1\n"), 19,
                "expected a state hash (8 hexadecimal digits)"},
        Damaged{"AShortHash", withHashes("1", "5e0c93a\n"), 19, "expected a state hash"},
        Damaged{"ALongHash", withHashes("1", "05e0c93a1\n"), 19, "expected a state hash"},
        Damaged{"HashesCutShort", withHashes("3", "5e0c93a1\n5e0c93a1\n"), 21,
                "the file ends after 2 of its 3 state hashes"},
        Damaged{"MoreLinesThanHashes", withHashes("1", "5e0c93a1\n5e0c93a1\n"), 20,
                "more lines than the 1 state hashes the header counts"},
        Damaged{"MoreEventsThanCounted", swap("events 6\n", "events 5\n"), 17,
                "expected 'hashes N'"}),
    [](const auto& info) { return std::string(info.param.name); });

// A replay this game cannot play, though nothing is wrong with it, is told apart from a false
// or damaged one: a game or a server of its format and rules may still prove it.
TEST(ReplayFormat, AReplayOfANewerFormatOrOtherRulesIsUnsupportedNotDamaged) {
  const std::string good = formatReplay(sample2());
  const std::string rules = "rules " + std::to_string(kRulesVersion) + "\n";
  // Only the first two cases are unsupported. A foreign course is not, although its text is well
  // formed. The last case keeps 40 bytes: with a one-digit rules version, three whole lines (22 +
  // 8 + 8) and the first two letters of 'course', with no line end.
  const struct {
    const char* name;
    std::string text;
    bool unsupported;
    std::string problem;
  } cases[] = {
      {"a newer format", replaced(good, "replay 2\n", "replay 3\n"), true,
       "a replay of format 3, newer than this game reads (2)"},
      {"other rules", replaced(good, rules, "rules " + std::to_string(kRulesVersion + 1) + "\n"),
       true,
       "a run of rules version " + std::to_string(kRulesVersion + 1) +
           "; this game plays by rules version " + std::to_string(kRulesVersion)},
      {"another course",
       replaced(good, courseIdText(courseId(*levelRecord(3))), "0123456789abcdef"), false,
       "another version of level 3's course"},
      {"damaged", good.substr(0, 40), false, "the file is cut short"},
  };
  for (const auto& c : cases) {
    const ReplayRead read = parseReplay(c.text);
    EXPECT_FALSE(read.replay) << c.name;
    EXPECT_EQ(read.unsupported, c.unsupported) << c.name << ": " << read.problem;
    EXPECT_NE(read.problem.find(c.problem), std::string::npos) << c.name << ": " << read.problem;
  }
}

// The limits are reachable: a run at every bound still fits the file bound and reads back, in
// either format.
TEST(ReplayFormat, ARunAtEveryBoundStillReadsBack) {
  for (const int format : {1, 2}) {
    Replay r = format == 1 ? sample() : sample2();
    r.seed = INT64_MIN;
    // The longest run is 864000 ticks, which at 60 to a hash gives 14400 hashes, the bound on
    // them, so the ticks and the hashes assigned below agree.
    r.ticks = kMaxReplayTicks;
    // Each event is as long as an event line gets: a six-digit tick, 'down' over 'up', the longest
    // id and two floats with sign, full digits and exponent. That is about 54 bytes, so 16000 of
    // them take some 864000 and the hashes 129600 more, under the bound of 1048576. A wider field
    // or a higher limit has to fit in what is left.
    r.events.assign(kMaxReplayEvents, {kMaxReplayTicks, ReplayEvent::Kind::Down, INT32_MIN,
                                       -1.17549435e-38f, -1.17549435e-38f});
    if (format == 2) r.stateHashes.assign(kMaxReplayStateHashes, 0xffffffffu);
    const std::string text = formatReplay(r);
    EXPECT_LE(text.size(), kMaxReplayBytes) << "format " << format;
    const ReplayRead read = parseReplay(text);
    ASSERT_TRUE(read.replay) << read.line << ": " << read.problem;
    EXPECT_EQ(*read.replay, r);
  }
}

TEST(CourseId, EachLevelHasItsOwnAndAnyChangeToItsDataShowsInIt) {
  for (int a = 1; a <= kLevelCount; ++a) {
    // Starting at a + 1 compares each pair once and no level with itself.
    for (int b = a + 1; b <= kLevelCount; ++b) {
      EXPECT_NE(courseId(*levelRecord(a)), courseId(*levelRecord(b))) << a << " and " << b;
    }
  }
  const LevelRecord& three = *levelRecord(3);
  // Copying the record alone would leave its course pointing at the level table's own entries. The
  // vector gives the test entries it may change, and the copy's course then looks at those.
  std::vector<CourseEntry> course(three.course.begin(), three.course.end());
  LevelRecord copy = three;
  copy.course = course;
  EXPECT_EQ(courseId(copy), courseId(three)) << "the data, not where it lies, makes the id";
  // The smallest step a float can take must already change the id. It needs an x other than zero,
  // since zero stepped towards zero stays as it is.
  course[2].body.x = std::nextafter(course[2].body.x, 0.0f);
  EXPECT_NE(courseId(copy), courseId(three));
  // Undoes the first change, so that the next difference can come from the item alone.
  std::copy(three.course.begin(), three.course.end(), course.begin());  // the span stays valid
  course[5].item = Item::Apple;
  EXPECT_NE(courseId(copy), courseId(three));
  // The label counts as well as the course: this copy shares the table's entries and differs in
  // nothing else.
  LevelRecord relabelled = three;
  relabelled.label = "LEVEL.III";
  EXPECT_NE(courseId(relabelled), courseId(three));
}

// Every replay of level 1 kept so far carries this one. It may change only with level 1's data
// (and then those replays are rightly foreign); a change to how the id is made, or a platform
// that makes it otherwise, would turn every kept replay foreign for nothing.
TEST(CourseId, IsMadeTheSameWayOnEveryBuild) {
  EXPECT_EQ(courseIdText(courseId(*levelRecord(1))), "d4a217f1d4fa49c4");
}

}  // namespace
}  // namespace game
