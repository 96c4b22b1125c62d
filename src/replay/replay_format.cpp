/*
 * Turns a Replay into lines of text and reads such text back, accepting just one spelling of each
 * value. Reading runs the parts of ReplayParser in the order of the text; they share one Reader,
 * which walks the lines and keeps the first problem, and they fill one Replay. Later parts lean on
 * earlier ones: the format decides which lines follow, the level gives the course to compare with,
 * and the tick count bounds the events. The number and hex helpers serve both directions, so a
 * change to how a value is written also changes what is accepted.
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

// The first line's opening words. magic() also compares the two words one by one, so a change here
// must be made there too.
constexpr std::string_view kMagic = "robo-orchard replay";

template <typename T>
std::string numberText(T value) {
  // The longest 64-bit number, "-9223372036854775808", takes 20 characters, so to_chars has room
  // and its error code need not be looked at.
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

// A coordinate's one text: the fewest significant digits that read back as the very same float,
// as a whole number where it is one. Through the C library's correctly rounded printf and strtof,
// which every platform has alike (the browser build's C++ library has no floating-point to_chars).
std::string numberText(float value) {
  char text[32];
  // Negative zero comes out as "-0" and so keeps its sign. From 1e7 on, whole numbers go through
  // the loop below as well: 1e7 becomes "1e+07".
  if (value == std::trunc(value) && std::fabs(value) < 1e7f) {
    std::snprintf(text, sizeof text, "%.0f", static_cast<double>(value));
    return text;
  }
  // 400.5 gives "4e+02" at one and two digits and "400" at three, none of which reads back; at
  // four digits "400.5" does, and the loop stops.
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
  // An empty word or a number too large for T sets ec; trailing characters, as in "12x", leave end
  // short of the word's end.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  if (numberText(value) != s) return std::nullopt;
  return value;
}

// strtof also takes spaces, '+', hexadecimal, "inf" and "nan"; none of them is the number's one
// text, so the comparison with it refuses them all.
template <>
std::optional<float> canonical<float>(std::string_view s) {
  // strtof needs a terminated string, while s is a slice of the replay's text with more characters
  // after it.
  const std::string copy(s);
  char* end = nullptr;
  const float value = std::strtof(copy.c_str(), &end);
  // A number too large for a float, such as "1e99", reads as infinity and is refused here.
  if (copy.empty() || end != copy.c_str() + copy.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  if (numberText(value) != s) return std::nullopt;
  return value;
}

// Both bounds are included. A malformed word and a number out of range both give nothing, so
// callers word one message for the two.
template <typename T>
std::optional<T> inRange(std::string_view s, T low, T high) {
  const auto value = canonical<T>(s);
  if (!value || *value < low || *value > high) return std::nullopt;
  return value;
}

// Course ids and state hashes: all of their digits, in lowercase hexadecimal.
template <typename T>
std::optional<T> fixedHex(std::string_view s) {
  // Two digits to a byte: 16 for a course id, 8 for a state hash.
  if (s.size() != 2 * sizeof(T)) return std::nullopt;
  for (const char c : s) {
    // from_chars would take uppercase digits too, which would give one value several texts.
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
  }
  T value = 0;
  // The result needs no check: the length and the digits are already known to fit T.
  std::from_chars(s.data(), s.data() + s.size(), value, 16);
  return value;
}

// These words are the ones parseEvent compares with. Resume leaves the switch, so the function
// ends in a return whatever the value.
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
  std::vector<std::string_view> out;
  for (;;) {
    const auto space = line.find(' ');
    // Without a space, substr takes the rest of the line. There is thus at least one word, even
    // for an empty line, and callers may use front().
    out.push_back(line.substr(0, space));
    if (space == std::string_view::npos) return out;
    line.remove_prefix(space + 1);
  }
}

// Walks the text line by line and remembers the first problem. line_ is the number of the line
// taken last, 0 before the first, and an empty problem_ means that nothing has failed. The lines
// handed out are views into the caller's text, which must outlive them.
class Reader {
 public:
  explicit Reader(std::string_view text) : rest_(text) {}

  // The next line without its '\n'; nothing at the end of the text or on a problem.
  std::optional<std::string_view> next() {
    // The plain end of the text is not a problem here; the caller knows what it still expected and
    // words the message.
    if (rest_.empty()) return std::nullopt;
    ++line_;
    const auto eol = rest_.find('\n');
    // The last line needs its line end too. Otherwise a file cut off within "ticks 1200" could be
    // read as "ticks 12".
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
      // An empty problem_ means that next() met the end of the text; otherwise its own message
      // stands.
      if (problem_.empty()) {
        failPastTheEnd("the file ends before its '" + std::string(key) + "' line");
      }
      return std::nullopt;
    }
    auto w = words(*line);
    // The key is one word more than the values. "level  3" with two spaces splits into three words
    // and is refused.
    if (w.size() != count + 1 || w.front() != key) {
      fail("expected '" + std::string(form) + "'");
      return std::nullopt;
    }
    // With the key gone, the callers' values start at index 0.
    w.erase(w.begin());
    return w;
  }

  void fail(std::string problem) {
    // Later problems are dropped, since they tend to follow from the first.
    if (problem_.empty()) problem_ = std::move(problem);
  }
  // At the line the text would have had next.
  void failPastTheEnd(std::string problem) {
    ++line_;
    fail(std::move(problem));
  }
  // For a problem found before any line was taken, when line_ is still 0.
  void failAtLine(int line, std::string problem) {
    line_ = line;
    fail(std::move(problem));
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

// Reads one event line, already split into words. The number of words picks the form: two for a
// resume, five for a touch. `ticks` is the run's length from the header, so that line has to be
// read first.
std::optional<ReplayEvent> parseEvent(const std::vector<std::string_view>& w, Reader& in,
                                      std::int64_t ticks) {
  constexpr const char* kForm = "expected 'TICK down|up ID X Y' or 'TICK resume'";
  // fail() returns nothing itself, so the comma supplies the empty result after it.
  if (w.size() != 2 && w.size() != 5) return in.fail(kForm), std::nullopt;
  ReplayEvent e;
  const auto tick = canonical<std::int64_t>(w[0]);
  if (!tick) return in.fail(kForm), std::nullopt;
  if (*tick < 1 || *tick > ticks) {
    in.fail("tick " + std::string(w[0]) + " is outside the run's ticks 1 to " +
            std::to_string(ticks));
    return std::nullopt;
  }
  e.tick = *tick;
  // A resume keeps touchId, x and y at their default 0, so it equals a recorded resume that left
  // them alone.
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

std::string stateHashText(std::uint32_t hash) {
  // Eight digits and the terminator. The leading zeros are needed, as fixedHex takes exactly
  // eight: 31 is written "0000001f".
  char text[9];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(hash));
  return text;
}

// The reading of one text, part by part in the order the text has them; each part returns
// false once the text has a problem, which `in` then holds.
class ReplayParser {
 public:
  explicit ReplayParser(std::string_view text) : text_(text), in_(text) {}

  ReplayRead read() {
    if (text_.size() > kMaxReplayBytes) {
      return refusal(
          0, "the file is larger than " + std::to_string(kMaxReplayBytes) + " bytes: not a replay");
    }
    // The first part to return false ends the chain, and the order matters: rules() needs the
    // format, course() and outcome() use the record that level() looked up, and events() needs the
    // tick count.
    if (!magic() || !rules() || !level() || !course() || !stored() || !ticks() || !outcome() ||
        !events() || !stateHashes()) {
      return done();
    }
    // Anything after the last counted line is refused, even an empty line. The number given is
    // that of the first surplus line, which has not been taken yet.
    if (!in_.atEnd()) {
      const bool hashes = r_.format >= 2;
      return refusal(in_.line() + 1,
                     "more lines than the " +
                         numberText(hashes ? r_.stateHashes.size() : r_.events.size()) +
                         (hashes ? " state hashes" : " events") + " the header counts");
    }
    ReplayRead result;
    // The replay is moved out, so a parser reads its text once.
    result.replay = std::move(r_);
    return result;
  }

 private:
  // Reports the reader's problem; the partly filled r_ is not handed on.
  ReplayRead done() {
    ReplayRead result;
    result.line = in_.line();
    result.problem = in_.problem();
    result.unsupported = unsupported_;
    return result;
  }
  ReplayRead refusal(int line, std::string problem) {
    ReplayRead result;
    result.line = line;
    result.problem = std::move(problem);
    return result;
  }
  // A replay of this game that nothing is wrong with, which this game does not play.
  bool unsupported(std::string problem) {
    in_.fail(std::move(problem));
    unsupported_ = true;
    return false;
  }

  bool magic() {
    const std::string expected = std::string(kMagic) + " " + numberText(kReplayFormatVersion);
    const std::string notOurs = "not a replay of this game (it would start '" + expected + "')";
    // Anything else is no replay at all, whatever its lines look like.
    const bool startsAsOurs = text_.starts_with(std::string(kMagic) + " ");
    // A line is taken only if the text starts as a replay does. Other files thus get the "not a
    // replay" message rather than one about their line length or line end.
    const auto first = startsAsOurs ? in_.next() : std::nullopt;
    if (in_.failed()) return false;
    const auto magic = first ? words(*first) : std::vector<std::string_view>{};
    if (magic.size() != 3 || magic[0] != "robo-orchard" || magic[1] != "replay") {
      in_.failAtLine(1, notOurs);
      return false;
    }
    // "02" or "2.0" is not a version's one text, so such a file counts as no replay at all.
    const auto version = canonical<int>(magic[2]);
    if (!version || *version < 1) return in_.fail(notOurs), false;
    // A higher number is a well-formed first line, so it is reported as unsupported rather than as
    // a broken file.
    if (*version > kReplayFormatVersion) {
      return unsupported("a replay of format " + std::string(magic[2]) +
                         ", newer than this game reads (" + numberText(kReplayFormatVersion) + ")");
    }
    r_.format = *version;
    return true;
  }

  bool rules() {
    r_.rules = 1;  // format 1 had no other
    if (r_.format >= 2) {
      const auto w = in_.header("rules", 1, "rules N");
      if (!w) return false;
      const auto n = canonical<int>(w->at(0));
      if (!n || *n < 1) return in_.fail("expected 'rules N' (a whole number from 1)"), false;
      r_.rules = *n;
    }
    // Tested before the course is compared, so a run by other rules is reported as unsupported
    // whatever its course id. A format 1 replay passes only while kRulesVersion is 1.
    if (r_.rules != kRulesVersion) {
      return unsupported("a run of rules version " + numberText(r_.rules) +
                         (r_.format < 2 ? " (replay format 1)" : "") +
                         "; this game plays by rules version " + numberText(kRulesVersion));
    }
    return true;
  }

  bool level() {
    const auto w = in_.header("level", 1, "level N");
    if (!w) return false;
    const auto n = inRange(w->at(0), 1, kLevelCount);
    if (!n) {
      in_.fail("there is no level " + std::string(w->at(0)) + " (levels are 1 to " +
               numberText(kLevelCount) + ")");
      return false;
    }
    r_.level = *n;
    // Looked up after the range check and kept for course() and outcome(), which use the pointer
    // without testing it.
    level_ = levelRecord(r_.level);
    return true;
  }

  bool course() {
    const auto w = in_.header("course", 1, "course ID (16 hexadecimal digits)");
    if (!w) return false;
    const auto id = fixedHex<std::uint64_t>(w->at(0));
    const std::uint64_t thisGames = courseId(*level_);
    if (!id) return in_.fail("expected 'course ID (16 hexadecimal digits)'"), false;
    // The id is computed afresh from this game's level data, so any change to what courseId hashes
    // refuses the replays made before it.
    if (*id != thisGames) {
      in_.fail("made on another version of level " + numberText(r_.level) + "'s course (course " +
               courseIdText(*id) + "; this game's is " + courseIdText(thisGames) + ")");
      return false;
    }
    r_.course = *id;
    return true;
  }

  // What set-up read: the seed from the clock, then the store's values.
  bool stored() {
    if (const auto w = in_.header("seed", 1, "seed SECONDS")) {
      const auto n = canonical<std::int64_t>(w->at(0));
      if (!n) return in_.fail("expected 'seed SECONDS' (a whole number)"), false;
      r_.seed = *n;
    } else {
      return false;
    }
    // Pairs each key with the field it fills. The list's order is the order of the lines and must
    // match formatReplay.
    struct Stored {
      std::string_view key;
      int* into;
    };
    for (const Stored& s :
         {Stored{"sound", &r_.sound}, Stored{"attempt", &r_.attempt}, Stored{"best", &r_.best}}) {
      const std::string form = std::string(s.key) + " VALUE";
      const auto w = in_.header(s.key, 1, form);
      if (!w) return false;
      // The range is that of int itself: the values only have to fit 32 bits, and a sound setting
      // of 7 is read as it stands.
      const auto n =
          inRange(w->at(0), std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
      if (!n) return in_.fail("expected '" + form + "' (a 32-bit whole number)"), false;
      *s.into = *n;
    }
    return true;
  }

  bool ticks() {
    const auto w = in_.header("ticks", 1, "ticks N");
    if (!w) return false;
    const auto n = inRange<std::int64_t>(w->at(0), 1, kMaxReplayTicks);
    if (!n) {
      in_.fail("a run lasts 1 to " + numberText(kMaxReplayTicks) + " ticks, not '" +
               std::string(w->at(0)) + "'");
      return false;
    }
    r_.ticks = *n;
    return true;
  }

  bool outcome() {
    const auto w = in_.header("outcome", 2, "outcome cleared|lost SCORE");
    if (!w) return false;
    // The highest score accepted is the number of course entries: a course of 30 takes 0 to 30.
    const int most = static_cast<int>(level_->course.size());
    // Read without a range, so that a malformed number and an impossible score get different
    // messages.
    const auto score = canonical<int>(w->at(1));
    if ((w->at(0) != "cleared" && w->at(0) != "lost") || !score) {
      return in_.fail("expected 'outcome cleared|lost SCORE'"), false;
    }
    if (*score < 0 || *score > most) {
      in_.fail("a score of " + std::string(w->at(1)) + " cannot be made on level " +
               numberText(r_.level) + " (0 to " + numberText(most) + ")");
      return false;
    }
    r_.cleared = w->at(0) == "cleared";
    r_.score = *score;
    return true;
  }

  // The count line `key N` with N from 0 to `most`, or nothing.
  std::optional<std::size_t> count(std::string_view key, std::size_t most, std::string_view what) {
    const std::string form = std::string(key) + " N";
    const auto w = in_.header(key, 1, form);
    if (!w) return std::nullopt;
    // The limit is applied before list() reserves room, so the number in the file cannot ask for
    // more than `most` elements.
    const auto n = inRange<std::size_t>(w->at(0), 0, most);
    if (!n) {
      in_.fail("a replay holds 0 to " + numberText(most) + " " + std::string(what) + ", not '" +
               std::string(w->at(0)) + "'");
    }
    return n;
  }

  // The count line `key N`, then N lines each read by `readOne` (nothing: a problem) into `into`.
  template <typename T, typename ReadOne>
  bool list(std::string_view key, std::size_t most, std::string_view what, std::vector<T>& into,
            ReadOne readOne) {
    const auto n = count(key, most, what);
    if (!n) return false;
    into.reserve(*n);
    for (std::size_t i = 0; i < *n; ++i) {
      const auto line = in_.next();
      // next() gives nothing both at the end and on a problem; only the end needs a message here,
      // such as "the file ends after 3 of its 5 events".
      if (!line) {
        if (!in_.failed()) {
          in_.failPastTheEnd("the file ends after " + numberText(i) + " of its " + numberText(*n) +
                             " " + std::string(what));
        }
        return false;
      }
      const std::optional<T> item = readOne(*line);
      // readOne must have reported the problem itself before it returns nothing, because no
      // message is added here.
      if (!item) return false;
      into.push_back(*item);
    }
    return true;
  }

  bool events() {
    return list("events", kMaxReplayEvents, "events", r_.events,
                [this](std::string_view line) -> std::optional<ReplayEvent> {
                  const auto e = parseEvent(words(line), in_, r_.ticks);
                  if (!e || r_.events.empty()) return e;
                  // list() appends to this same vector as it goes, so its back is the event read
                  // just before this one.
                  const ReplayEvent& before = r_.events.back();
                  // Equal ticks are allowed: several touches may fall in one tick.
                  if (e->tick < before.tick) {
                    in_.fail("tick " + numberText(e->tick) + " comes after tick " +
                             numberText(before.tick));
                    return std::nullopt;
                  }
                  // After "5 resume", a touch in tick 5 is accepted, but a second "5 resume" is
                  // not, nor is one after a touch in tick 5.
                  if (e->kind == ReplayEvent::Kind::Resume && e->tick == before.tick) {
                    in_.fail("a tick's 'resume' comes first in its tick, and once");
                    return std::nullopt;
                  }
                  return e;
                });
  }

  bool stateHashes() {
    // Format 1 ends with its events. A "hashes" line after them is then refused by read() as a
    // surplus line.
    if (r_.format < 2) return true;
    return list("hashes", kMaxReplayStateHashes, "state hashes", r_.stateHashes,
                [this](std::string_view line) {
                  const auto hash = fixedHex<std::uint32_t>(line);
                  if (!hash) in_.fail("expected a state hash (8 hexadecimal digits)");
                  return hash;
                });
  }

  std::string_view text_;
  Reader in_;
  Replay r_;
  // Null until level() has succeeded.
  const LevelRecord* level_ = nullptr;
  bool unsupported_ = false;
};

}  // namespace

// Writes the lines in the order ReplayParser reads them; the two must change together. Values are
// written as they stand, without the parser's bounds, so a Replay outside them gives a text that
// parseReplay refuses.
std::string formatReplay(const Replay& r) {
  std::string out;
  // An estimate that saves regrowth, not a limit. A state hash line is exactly 9 bytes: eight
  // digits and the line end.
  out.reserve(180 + r.events.size() * 24 + r.stateHashes.size() * 9);
  auto line = [&out](std::string_view key, const std::string& value) {
    out.append(key).append(" ").append(value).append("\n");
  };
  const bool second = r.format >= 2;
  // A format of 2 or more is written as 2 and anything lower as 1. The magic words serve as the
  // key, which gives "robo-orchard replay 2".
  line(kMagic, numberText(second ? 2 : 1));
  if (second) line("rules", numberText(r.rules));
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
    // A touch reads like "120 down 0 400.5 300"; a resume stops after its word, as parseEvent
    // expects.
    if (e.kind != ReplayEvent::Kind::Resume) {
      out.append(" ").append(numberText(e.touchId));
      out.append(" ").append(numberText(e.x));
      out.append(" ").append(numberText(e.y));
    }
    out.append("\n");
  }
  if (second) {
    line("hashes", numberText(r.stateHashes.size()));
    for (const std::uint32_t hash : r.stateHashes) out.append(stateHashText(hash)).append("\n");
  }
  return out;
}

// Each text gets a parser of its own, since reading uses up both the reader and the replay inside
// it.
ReplayRead parseReplay(std::string_view text) { return ReplayParser(text).read(); }

}  // namespace game
