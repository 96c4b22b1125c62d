// A touch schedule for one level, counted in the stage's ticks from the level scene's start, and
// the headless runner script that plays it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ro/geometry.h"

namespace course_check {

// Inside the start prompt, so the first press starts the course; no panel button lies there
// while a run is live.
inline constexpr ro::Vec2 kTouchPoint{400, 240};

struct TouchAt {
  std::int64_t tick;  // the tick that delivers it
  bool down;          // else the touch ends
  bool operator==(const TouchAt&) const = default;
};

struct Schedule {
  std::vector<TouchAt> touches;  // in tick order; the first is the prompt tap
  int presses() const;
};

struct ScriptNotes {
  std::vector<std::string> comments;                  // written first, one "# " line each
  std::vector<std::pair<std::string, int>> expected;  // "# expect KEY VALUE" lines
  double waitAfter = 3.0;  // seconds run after the last touch, before `store`
};

// `down`/`up` at kTouchPoint, `tick` between them, then `wait` and `store`.
std::string toScript(const Schedule& schedule, const ScriptNotes& notes);

// The commands of such a script, for playing it back: touches with the tick that delivers them,
// and the tick count the whole script runs.
struct ScriptPlay {
  std::vector<TouchAt> touches;
  std::int64_t ticks = 0;
};
// Reads the commands toScript writes (and `tap`); nothing when a line is anything else, with the
// line in `problem`.
std::optional<ScriptPlay> readScript(std::string_view text, std::string* problem = nullptr);

// "# expect KEY VALUE" lines of a script.
std::vector<std::pair<std::string, int>> expectations(std::string_view text);

}  // namespace course_check
