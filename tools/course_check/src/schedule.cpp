/*
 * Converts a touch schedule to script text and reads such text back. The schedule holds absolute
 * ticks while the script holds waits between commands, so toScript takes differences and
 * readScript adds them up. In both, a touch belongs to the tick after those already run. Expected
 * results travel in comment lines, which readScript drops and expectations picks out.
 */
#include "course_check/schedule.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace course_check {

int Schedule::presses() const {
  return static_cast<int>(
      std::count_if(touches.begin(), touches.end(), [](const TouchAt& t) { return t.down; }));
}

namespace {

std::string pointText() {
  char text[32];
  std::snprintf(text, sizeof text, "%g %g", static_cast<double>(kTouchPoint.x),
                static_cast<double>(kTouchPoint.y));
  return text;
}

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

}  // namespace

std::string toScript(const Schedule& schedule, const ScriptNotes& notes) {
  std::ostringstream out;
  for (const std::string& line : notes.comments) out << "# " << line << "\n";
  for (const auto& [key, value] : notes.expected) out << "# expect " << key << " " << value << "\n";
  // A command acts before the next tick, so a touch for tick t follows the first t - 1 ticks.
  std::int64_t ran = 0;
  for (const TouchAt& t : schedule.touches) {
    // Touches at ticks 5 and 8 come out as tick 4, the first touch, tick 3, the second touch. Two
    // touches on the same tick get no tick command between them.
    if (t.tick - 1 > ran) out << "tick " << (t.tick - 1 - ran) << "\n";
    ran = std::max(ran, t.tick - 1);
    out << (t.down ? "down " : "up ") << pointText() << "\n";
  }
  // The wait is in seconds. The last touch lies one tick beyond those written so far, so it takes
  // a wait of at least one tick to play it.
  out << "wait " << notes.waitAfter << "\n";
  out << "store\n";
  return out.str();
}

std::optional<ScriptPlay> readScript(std::string_view text, std::string* problem) {
  ScriptPlay play;
  std::istringstream in{std::string(text)};
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    // Blank and comment lines count too, so the number in a problem matches the text.
    ++number;
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    const std::vector<std::string> w = words(line);
    if (w.empty()) continue;
    const std::string& c = w[0];
    try {
      if (c == "tick" && w.size() <= 2) {
        play.ticks += w.size() == 2 ? std::stoll(w[1]) : 1;
      } else if (c == "wait" && w.size() == 2) {
        // Sixty ticks a second, rounded to the nearest: wait 0.51 is 30.6, so 31 ticks.
        play.ticks += std::llround(std::stod(w[1]) * 60);
      } else if ((c == "down" || c == "up") && w.size() == 3) {
        // The two coordinates must be there but are not read; a touch keeps only its tick and
        // direction.
        play.touches.push_back({play.ticks + 1, c == "down"});
      } else if (c == "tap" && w.size() == 3) {
        // After 10 ticks a tap presses on tick 11 and releases on tick 12, yet the count only
        // moves to 11. A later command has to run tick 12.
        play.touches.push_back({play.ticks + 1, true});
        play.touches.push_back({play.ticks + 2, false});
        play.ticks += 1;
      } else if (c == "store" && w.size() == 1) {
      } else {
        // Unknown commands and wrong word counts join unreadable numbers in the handler below.
        throw std::invalid_argument(c);
      }
    } catch (const std::exception&) {
      if (problem) *problem = "line " + std::to_string(number) + ": " + line;
      return std::nullopt;
    }
  }
  return play;
}

std::vector<std::pair<std::string, int>> expectations(std::string_view text) {
  std::vector<std::pair<std::string, int>> out;
  std::istringstream in{std::string(text)};
  for (std::string line; std::getline(in, line);) {
    const std::vector<std::string> w = words(line);
    // The # must stand apart as a word of its own, the way toScript writes it.
    if (w.size() == 4 && w[0] == "#" && w[1] == "expect") out.emplace_back(w[2], std::stoi(w[3]));
  }
  return out;
}

}  // namespace course_check
