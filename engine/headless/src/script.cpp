/*
 * Turns script text into a list of commands, or into the first problem found. parseScript cuts the
 * text into lines, drops comments and blanks, and hands each remaining line to parseLine, which
 * splits it into words and checks the count and form of the arguments. Numbers are range-checked
 * here, so the runner can use a Command without testing it again. Problems travel back as text in
 * a LineResult, and parseScript adds the line number.
 */
#include "ro/headless/script.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "decimal_text.h"
#include "ro/progress_format.h"

namespace ro::headless {

namespace {

// '\r' counts as space, so a script with CRLF line ends reads the same. '\n' is absent because
// parseScript has already split on it.
constexpr std::string_view kSpace = " \t\r\f\v";

// For "  tick 5\r" the first kept index is 2 and the last 7, so 7 - 2 + 1 = 6 characters remain:
// "tick 5". A blank string gives an empty view, which parseScript uses to skip the line.
std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}

// The words are views into the caller's text, so they last only as long as it does; what a Command
// keeps is copied into a std::string.
std::vector<std::string_view> splitWords(std::string_view s) {
  std::vector<std::string_view> words;
  while (true) {
    const auto start = s.find_first_not_of(kSpace);
    if (start == std::string_view::npos) break;
    s.remove_prefix(start);
    const auto end = s.find_first_of(kSpace);
    words.push_back(s.substr(0, end));
    if (end == std::string_view::npos) break;
    s.remove_prefix(end);
  }
  return words;
}

// The whole word must be the number: from_chars reads 5 from "5x" and stops early, which the `end`
// test refuses. A value too big for T, an empty word and a leading '+' fail as well.
template <typename T>
std::optional<T> parseWhole(std::string_view s) {
  T value{};
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// parseDecimal lets "inf" and "nan" through. They are refused here because a NaN would pass a test
// such as `*s < 0` in parseLine.
std::optional<double> parseNumber(std::string_view s) {
  const auto value = parseDecimal(s);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

// A canvas coordinate must survive the narrowing to float that touches carry.
std::optional<float> parseCoordinate(std::string_view s) {
  const auto value = parseNumber(s);
  if (!value || std::abs(*value) > std::numeric_limits<float>::max()) return std::nullopt;
  return static_cast<float>(*value);
}

// A message quotes what the script said; the script may hold anything, and the message ends
// up on a terminal, so control bytes are escaped and a huge word is cut short.
std::string quoted(std::string_view s) { return "'" + printableLine(s) + "'"; }

// Parses one line that holds a command; throws nothing, returns the problem instead.
struct LineResult {
  // Set on success; when empty, `error` holds the message, without file or line.
  std::optional<Command> command;
  std::string error;
};

LineResult fail(std::string message) { return {std::nullopt, std::move(message)}; }

// Needs at least one word, as words.front() on an empty list is undefined. parseScript ensures
// this by skipping lines that trim to nothing, and trim and splitWords share kSpace.
LineResult parseLine(std::string_view text) {
  const auto words = splitWords(text);
  const std::string_view name = words.front();
  const std::size_t argCount = words.size() - 1;
  // The count leaves out the command itself: "tap 3" gives "'tap' takes 2 arguments (X Y), got 1".
  auto wrongCount = [&](std::string_view wanted) {
    return fail(quoted(name) + " takes " + std::string(wanted) + ", got " +
                std::to_string(argCount));
  };
  Command c;

  if (name == "tick") {
    if (argCount > 1) return wrongCount("at most 1 argument (N)");
    c.kind = Command::Kind::Tick;
    // A bare `tick` means one tick; `tick 0` is allowed and runs none.
    c.ticks = 1;
    if (argCount == 1) {
      const auto n = parseWhole<std::int64_t>(words[1]);
      if (!n || *n < 0) {
        return fail("tick count " + quoted(words[1]) + " is not a whole number 0 or more");
      }
      c.ticks = *n;
    }
    return {c, {}};
  }
  if (name == "wait") {
    if (argCount != 1) return wrongCount("1 argument (S)");
    const auto s = parseNumber(words[1]);
    if (!s || *s < 0) return fail("wait " + quoted(words[1]) + " is not a number of seconds");
    // Far beyond any run, and still exact as a tick count.
    if (*s * 60 > 1e15) return fail("wait " + quoted(words[1]) + " is too long");
    c.kind = Command::Kind::Tick;
    // Rounds to the nearest tick: 0.5 s is 30 ticks, 0.01 s is 0.6 and becomes 1, 0.008 s is 0.48
    // and becomes 0.
    c.ticks = std::llround(*s * 60);
    return {c, {}};
  }
  if (name == "down" || name == "up" || name == "tap") {
    if (argCount != 2) return wrongCount("2 arguments (X Y)");
    const auto x = parseCoordinate(words[1]);
    const auto y = parseCoordinate(words[2]);
    if (!x) return fail(quoted(words[1]) + " is not a number");
    if (!y) return fail(quoted(words[2]) + " is not a number");
    c.kind = name == "down" ? Command::Kind::Down
             : name == "up" ? Command::Kind::Up
                            : Command::Kind::Tap;
    c.point = {*x, *y};
    return {c, {}};
  }
  if (name == "key" || name == "press" || name == "release") {
    if (argCount != 1) return wrongCount("1 argument (NAME)");
    c.kind = name == "key"     ? Command::Kind::Key
             : name == "press" ? Command::Kind::Press
                               : Command::Kind::Release;
    c.name = std::string(words[1]);
    // An unknown name becomes Key::Other and is no error, so a misspelt key still passes the
    // check.
    c.key = keyNamed(words[1]);
    return {c, {}};
  }
  if (name == "put") {
    if (argCount != 2) return wrongCount("2 arguments (KEY VALUE)");
    // Checked while parsing, so a bad key stops the script before any command has run.
    if (!isValidKey(words[1])) {
      return fail("key " + quoted(words[1]) + " is not a name of letters, digits and '_'");
    }
    const auto v = parseWhole<int>(words[2]);
    if (!v) return fail("value " + quoted(words[2]) + " is not a 32-bit whole number");
    c.kind = Command::Kind::Put;
    c.name = std::string(words[1]);
    c.value = *v;
    return {c, {}};
  }
  if (name == "screenshot") {
    // The rest of the line is the file, so a name may hold spaces.
    const std::string_view file = trim(trim(text).substr(name.size()));
    // parseScript cuts at '#' first, so a file name cannot hold one. Spaces inside the name are
    // kept as written.
    if (file.empty()) return fail("'screenshot' takes 1 argument (FILE), got 0");
    c.kind = Command::Kind::Screenshot;
    c.name = std::string(file);
    return {c, {}};
  }
  struct Bare {
    std::string_view name;
    Command::Kind kind;
  };
  static constexpr Bare kBare[] = {{"background", Command::Kind::Background},
                                   {"foreground", Command::Kind::Foreground},
                                   {"dump", Command::Kind::Dump},
                                   {"store", Command::Kind::Store}};
  for (const auto& bare : kBare) {
    if (name != bare.name) continue;
    if (argCount != 0) return wrongCount("no arguments");
    c.kind = bare.kind;
    return {c, {}};
  }
  return fail("unknown command " + quoted(name));
}

}  // namespace

Script parseScript(std::string_view text) {
  Script script;
  int lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    const auto eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    // A last line without '\n' uses up the rest; a final '\n' adds no empty line after it.
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);

    // '#' starts a comment even inside a word: "key a#b" is read as "key a".
    line = line.substr(0, line.find('#'));
    if (trim(line).empty()) continue;
    LineResult result = parseLine(line);
    if (!result.command) {
      // Commands from earlier good lines are dropped too, so a caller that overlooks `error` has
      // nothing to run.
      script.commands.clear();
      script.error = ScriptError{lineNumber, std::move(result.error)};
      return script;
    }
    result.command->line = lineNumber;
    script.commands.push_back(std::move(*result.command));
  }
  return script;
}

Key keyNamed(std::string_view name) {
  std::string lower(name);
  for (char& ch : lower) {
    // Folds only ASCII letters, whatever the locale.
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  struct Named {
    std::string_view name;
    Key key;
  };
  static constexpr Named kNames[] = {
      {"back", Key::Escape},
      {"escape", Key::Escape},
      {"backspace", Key::Backspace},
      {"enter", Key::Enter},
      {"return", Key::Enter},
      {"space", Key::Space},
      {"up", Key::Up},
      {"down", Key::Down},
      {"left", Key::Left},
      {"right", Key::Right},
      {"tab", Key::Tab},
      {"shift+tab", Key::BackTab},
      {"pad-a", Key::PadA},
      {"pad-b", Key::PadB},
      {"pad-start", Key::PadStart},
      {"pad-up", Key::PadUp},
      {"pad-down", Key::PadDown},
      {"pad-left", Key::PadLeft},
      {"pad-right", Key::PadRight},
  };
  for (const Named& n : kNames) {
    if (lower == n.name) return n.key;
  }
  return Key::Other;
}

}  // namespace ro::headless
