/*
 * Turns a Replay into lines of text and back, with one accepted spelling for each value.
 * formatReplay writes a fixed run of header lines and then one line per event; parseReplay takes
 * the same lines in the same order through a Reader, which counts lines and keeps the first
 * problem. Later checks lean on earlier values: the level picks the course and the score's limit,
 * and the tick count bounds the events. The replay is handed over only once the whole text has
 * passed; otherwise the result carries a line number and a message.
 */
#include "replay/replay_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "levels/level_table.h"
#include "replay/course_id.h"

namespace game {

namespace {

// parseReplay also compares these two words one by one, so a change here has to be made there too.
constexpr std::string_view kMagic = "robo-orchard replay";

template <typename T>
std::string numberText(T value) {
  // A 64-bit integer takes at most 20 characters, sign included, so to_chars cannot run out of
  // room and its error code needs no check.
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

// A coordinate's one text: the fewest significant digits that read back as the very same float,
// as a whole number where it is one. Through the C library's correctly rounded printf and strtof,
// which every platform has alike (the browser build's C++ library has no floating-point to_chars).
std::string numberText(float value) {
  char text[32];
  // Without this branch 100 would come out as "1e+02", which already reads back equal at one
  // digit.
  if (value == std::trunc(value) && std::fabs(value) < 1e7f) {
    std::snprintf(text, sizeof text, "%.0f", static_cast<double>(value));
    return text;
  }
  // 400.5 goes through "4e+02", "4e+02" and "400", none of which reads back equal, and stops at
  // four digits with "400.5".
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
    if (std::strtof(text, nullptr) == value) break;  // nine digits always read back
  }
  return text;
}

// The one text of each number: from_chars would also take "007", and strtof "400.50" for 400.5.
template <typename T>
std::optional<T> canonical(std::string_view s) {
  T value{};
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // The end test refuses trailing characters as in "12x"; the error code covers an empty word and
  // a number too large for T.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  if (numberText(value) != s) return std::nullopt;
  return value;
}

// strtof also takes spaces, '+', hexadecimal, "inf" and "nan"; none of them is the number's one
// text, so the comparison with it refuses them all.
template <>
std::optional<float> canonical<float>(std::string_view s) {
  // strtof needs a terminated string, and a word is only a view into the middle of the text.
  const std::string copy(s);
  char* end = nullptr;
  const float value = std::strtof(copy.c_str(), &end);
  // An overflowing number such as "1e999" reads as infinity and is refused here.
  if (copy.empty() || end != copy.c_str() + copy.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  if (numberText(value) != s) return std::nullopt;
  return value;
}

// Both bounds are inclusive. A badly spelled number and one out of range give the same empty
// result, so callers word one message for both.
template <typename T>
std::optional<T> inRange(std::string_view s, T low, T high) {
  const auto value = canonical<T>(s);
  if (!value || *value < low || *value > high) return std::nullopt;
  return value;
}

std::optional<std::uint64_t> courseHex(std::string_view s) {
  // With the length and digits checked first, from_chars cannot fail: 16 hexadecimal digits fill
  // exactly 64 bits. Capitals are refused because courseIdText writes lowercase.
  if (s.size() != 16) return std::nullopt;
  for (const char c : s) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
  }
  std::uint64_t value = 0;
  std::from_chars(s.data(), s.data() + s.size(), value, 16);
  return value;
}

const char* kindWord(ReplayEvent::Kind kind) {
  switch (kind) {
    case ReplayEvent::Kind::Down:
      return "down";
    case ReplayEvent::Kind::Up:
      return "up";
    case ReplayEvent::Kind::Resume:
      break;
  }
  return "resume";
}

// Words split at single spaces; an empty word (two spaces, or one at either end) is kept as
// such, so that it fails whatever it stands in for.
std::vector<std::string_view> words(std::string_view line) {
  // The words are views into the line, so the text under them must outlive them. The result holds
  // at least one word, an empty one for an empty line.
  std::vector<std::string_view> out;
  for (;;) {
    const auto space = line.find(' ');
    out.push_back(line.substr(0, space));
    if (space == std::string_view::npos) return out;
    line.remove_prefix(space + 1);
  }
}

// A cursor over the text that remembers how many lines it has taken and what first went wrong. The
// lines it returns point into the caller's text and are not copies.
class Reader {
 public:
  explicit Reader(std::string_view text) : rest_(text) {}

  // The next line without its '\n'; nothing at the end of the text or on a problem.
  std::optional<std::string_view> next() {
    // An empty result here leaves failed() false, which is how callers tell the end of the text
    // from a bad line. The count stays on the last line read, so they add one to name the missing
    // line.
    if (rest_.empty()) return std::nullopt;
    ++line_;
    const auto eol = rest_.find('\n');
    // Insisting on the final line end catches a cut in the middle of a number: a last line "events
    // 12" shortened to "events 1" would otherwise still look well formed.
    if (eol == std::string_view::npos) {
      fail("the line has no line end: the file is cut short");
      return std::nullopt;
    }
    const std::string_view line = rest_.substr(0, eol);
    rest_.remove_prefix(eol + 1);
    if (line.size() > kMaxReplayLineBytes) {
      fail("the line is longer than " + std::to_string(kMaxReplayLineBytes) + " bytes");
      return std::nullopt;
    }
    if (!line.empty() && line.back() == '\r') {
      fail("the line ends in '\\r': a replay's lines end in '\\n' alone");
      return std::nullopt;
    }
    return line;
  }

  // The value words of the header line `key …` with `count` values, or nothing (and the problem).
  std::optional<std::vector<std::string_view>> header(std::string_view key, std::size_t count,
                                                      std::string_view form) {
    const auto line = next();
    if (!line) {
      // If next() has already recorded a problem, the line count must stay on that line. Only at a
      // plain end of text does it move on, to the line that should have been there.
      if (problem_.empty()) {
        ++line_;
        fail("the file ends before its '" + std::string(key) + "' line");
      }
      return std::nullopt;
    }
    auto w = words(*line);
    // The key is itself a word, hence one more than the values. words() returns at least one word,
    // so front() is valid.
    if (w.size() != count + 1 || w.front() != key) {
      fail("expected '" + std::string(form) + "'");
      return std::nullopt;
    }
    w.erase(w.begin());
    return w;
  }

  // The first problem wins, since later ones may merely follow from it.
  void fail(std::string problem) {
    if (problem_.empty()) problem_ = std::move(problem);
  }
  bool failed() const { return !problem_.empty(); }
  int line() const { return line_; }
  const std::string& problem() const { return problem_; }
  bool atEnd() const { return rest_.empty(); }

 private:
  std::string_view rest_;
  int line_ = 0;
  std::string problem_;
};

// The word count picks the form: two for a resume, five for a touch. The comma in the failing
// returns records the problem and then yields the empty result.
std::optional<ReplayEvent> parseEvent(const std::vector<std::string_view>& w, Reader& in,
                                      std::int64_t ticks) {
  constexpr const char* kForm = "expected 'TICK down|up ID X Y' or 'TICK resume'";
  if (w.size() != 2 && w.size() != 5) return in.fail(kForm), std::nullopt;
  ReplayEvent e;
  const auto tick = canonical<std::int64_t>(w[0]);
  if (!tick) return in.fail(kForm), std::nullopt;
  // Tick 0 is the set-up, where no input can arrive, and nothing after the run's last tick could
  // affect it.
  if (*tick < 1 || *tick > ticks) {
    in.fail("tick " + std::string(w[0]) + " is outside the run's ticks 1 to " +
            std::to_string(ticks));
    return std::nullopt;
  }
  e.tick = *tick;
  if (w.size() == 2) {
    if (w[1] != "resume") return in.fail(kForm), std::nullopt;
    e.kind = ReplayEvent::Kind::Resume;
    return e;
  }
  if (w[1] != "down" && w[1] != "up") return in.fail(kForm), std::nullopt;
  e.kind = w[1] == "down" ? ReplayEvent::Kind::Down : ReplayEvent::Kind::Up;
  const auto id = canonical<int>(w[2]);
  const auto x = canonical<float>(w[3]);
  const auto y = canonical<float>(w[4]);
  if (!id || !x || !y) return in.fail(kForm), std::nullopt;
  e.touchId = *id;
  e.x = *x;
  e.y = *y;
  return e;
}

}  // namespace

std::string formatReplay(const Replay& r) {
  std::string out;
  // A size estimate to save regrowing the string; longer output still fits, as append makes room.
  out.reserve(160 + r.events.size() * 24);
  auto line = [&out](std::string_view key, const std::string& value) {
    out.append(key).append(" ").append(value).append("\n");
  };
  // These keys and their order must match the sequence of header() calls in parseReplay, which
  // accepts no other order.
  line(kMagic, numberText(kReplayFormatVersion));
  line("level", numberText(r.level));
  line("course", courseIdText(r.course));
  line("seed", numberText(r.seed));
  line("sound", numberText(r.sound));
  line("attempt", numberText(r.attempt));
  line("best", numberText(r.best));
  line("ticks", numberText(r.ticks));
  line("outcome", std::string(r.cleared ? "cleared " : "lost ") + numberText(r.score));
  line("events", numberText(r.events.size()));
  for (const ReplayEvent& e : r.events) {
    out.append(numberText(e.tick)).append(" ").append(kindWord(e.kind));
    if (e.kind != ReplayEvent::Kind::Resume) {
      out.append(" ").append(numberText(e.touchId));
      out.append(" ").append(numberText(e.x));
      out.append(" ").append(numberText(e.y));
    }
    out.append("\n");
  }
  return out;
}

// Each header step records its problem in the Reader and the failed() test after it returns before
// the next step relies on the value. Keep each test ahead of the code that uses what it guards.
ReplayRead parseReplay(std::string_view text) {
  ReplayRead result;
  if (text.size() > kMaxReplayBytes) {
    result.problem =
        "the file is larger than " + std::to_string(kMaxReplayBytes) + " bytes: not a replay";
    return result;
  }
  Reader in(text);
  auto done = [&]() {
    result.line = in.line();
    result.problem = in.problem();
    return result;
  };
  Replay r;
  constexpr int kInt32Max = std::numeric_limits<int>::max();
  constexpr int kInt32Min = std::numeric_limits<int>::min();

  const std::string expected = std::string(kMagic) + " " + numberText(kReplayFormatVersion);
  // Anything else is no replay at all, whatever its lines look like.
  const bool ours = text.starts_with(std::string(kMagic) + " ");
  // Text without the opening words is not read at all, so an unrelated file is reported as not a
  // replay and not as having an overlong or unfinished line.
  const auto first = ours ? in.next() : std::nullopt;
  if (in.failed()) return done();
  const auto magic = first ? words(*first) : std::vector<std::string_view>{};
  if (magic.size() != 3 || magic[0] != "robo-orchard" || magic[1] != "replay") {
    result.line = 1;
    result.problem = "not a replay of this game (it would start '" + expected + "')";
    return result;
  }
  const auto version = canonical<int>(magic[2]);
  if (!version || *version < 1) {
    in.fail("not a replay of this game (it would start '" + expected + "')");
    return done();
  }
  // A newer format gets its own message, before any line is read whose layout might differ.
  if (*version > kReplayFormatVersion) {
    in.fail("a replay of format " + std::string(magic[2]) + ", newer than this game reads (" +
            numberText(kReplayFormatVersion) + ")");
    return done();
  }

  if (auto w = in.header("level", 1, "level N")) {
    if (auto n = inRange(w->at(0), 1, kLevelCount)) {
      r.level = *n;
    } else {
      in.fail("there is no level " + std::string(w->at(0)) + " (levels are 1 to " +
              numberText(kLevelCount) + ")");
    }
  }
  if (in.failed()) return done();
  // The pointer may be followed because the level was just held to 1 to kLevelCount and a failure
  // has returned.
  const LevelRecord& level = *levelRecord(r.level);

  if (auto w = in.header("course", 1, "course ID (16 hexadecimal digits)")) {
    const auto id = courseHex(w->at(0));
    const std::uint64_t ours = courseId(level);
    if (!id) {
      // A malformed identifier and a well-formed one that differs are told apart: only the second
      // means the run belongs to other course data.
      in.fail("expected 'course ID (16 hexadecimal digits)'");
    } else if (*id != ours) {
      in.fail("made on another version of level " + numberText(r.level) + "'s course (course " +
              courseIdText(*id) + "; this game's is " + courseIdText(ours) + ")");
    } else {
      r.course = *id;
    }
  }
  if (in.failed()) return done();

  if (auto w = in.header("seed", 1, "seed SECONDS")) {
    if (auto n = canonical<std::int64_t>(w->at(0))) {
      r.seed = *n;
    } else {
      in.fail("expected 'seed SECONDS' (a whole number)");
    }
  }
  struct Stored {
    std::string_view key;
    int* into;
  };
  for (const Stored& s :
       {Stored{"sound", &r.sound}, Stored{"attempt", &r.attempt}, Stored{"best", &r.best}}) {
    // Tested at the top of the loop, this also covers the seed line before it; the test after the
    // loop covers the last of the three.
    if (in.failed()) return done();
    const std::string form = std::string(s.key) + " VALUE";
    if (auto w = in.header(s.key, 1, form)) {
      if (auto n = inRange(w->at(0), kInt32Min, kInt32Max)) {
        *s.into = *n;
      } else {
        in.fail("expected '" + form + "' (a 32-bit whole number)");
      }
    }
  }
  if (in.failed()) return done();

  if (auto w = in.header("ticks", 1, "ticks N")) {
    if (auto n = inRange<std::int64_t>(w->at(0), 1, kMaxReplayTicks)) {
      r.ticks = *n;
    } else {
      in.fail("a run lasts 1 to " + numberText(kMaxReplayTicks) + " ticks, not '" +
              std::string(w->at(0)) + "'");
    }
  }
  if (in.failed()) return done();

  // The score is capped by the number of course entries: a course of 20 admits 0 to 20.
  const int most = static_cast<int>(level.course.size());
  if (auto w = in.header("outcome", 2, "outcome cleared|lost SCORE")) {
    const auto score = canonical<int>(w->at(1));
    if ((w->at(0) != "cleared" && w->at(0) != "lost") || !score) {
      in.fail("expected 'outcome cleared|lost SCORE'");
    } else if (*score < 0 || *score > most) {
      in.fail("a score of " + std::string(w->at(1)) + " cannot be made on level " +
              numberText(r.level) + " (0 to " + numberText(most) + ")");
    } else {
      r.cleared = w->at(0) == "cleared";
      r.score = *score;
    }
  }
  if (in.failed()) return done();

  std::size_t count = 0;
  if (auto w = in.header("events", 1, "events N")) {
    if (auto n = inRange<std::size_t>(w->at(0), 0, kMaxReplayEvents)) {
      count = *n;
    } else {
      in.fail("a replay holds 0 to " + numberText(kMaxReplayEvents) + " events, not '" +
              std::string(w->at(0)) + "'");
    }
  }
  if (in.failed()) return done();

  // The count has already been held to kMaxReplayEvents, which limits what a header line can make
  // this reserve.
  r.events.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto line = in.next();
    if (!line) {
      if (!in.failed()) {
        result.line = in.line() + 1;
        result.problem =
            "the file ends after " + numberText(i) + " of its " + numberText(count) + " events";
        return result;
      }
      return done();
    }
    const auto e = parseEvent(words(*line), in, r.ticks);
    if (!e) return done();
    if (!r.events.empty()) {
      const ReplayEvent& before = r.events.back();
      if (e->tick < before.tick) {
        in.fail("tick " + numberText(e->tick) + " comes after tick " + numberText(before.tick));
        return done();
      }
      // Events are in tick order by now, so comparing with the one before is enough: "5 resume"
      // after any event of tick 5 is either late or a repeat. Touches may share a tick freely.
      if (e->kind == ReplayEvent::Kind::Resume && e->tick == before.tick) {
        in.fail("a tick's 'resume' comes first in its tick, and once");
        return done();
      }
    }
    r.events.push_back(*e);
  }
  // The count has to be exact; even one blank line after the last event is refused.
  if (!in.atEnd()) {
    result.line = in.line() + 1;
    result.problem = "more lines than the " + numberText(count) + " events the header counts";
    return result;
  }
  result.replay = std::move(r);
  return result;
}

}  // namespace game
