// Finds a touch schedule that shoots every apple of a course, one shot each, and then its gold
// apple, never pressing while the aim point is on a pipe; and says why when there is none.
//
// The search runs tick by tick on the model: every state may press (a shot, and the only way
// up), let go or do nothing. States that meet in one cell of (apples shot, touch, speed, half a
// point of height) are merged, and the most advanced are kept when a tick holds too many.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "course_check/play_field.h"
#include "course_check/schedule.h"

namespace course_check {

struct PlanOptions {
  std::int64_t promptTick = 1;  // the tick that delivers the prompt tap
  int beamWidth = 1000;         // states kept per tick
};

struct Plan {
  Schedule schedule;                     // the best found: most apples, and clearing when it can
  int apples = 0;                        // in the course, gold apple aside
  int collected = 0;                     // apples the schedule shoots
  std::optional<std::int64_t> goldTick;  // the tick of the shot that takes the gold apple
  // One line for each apple that cannot be reached, saying why.
  std::vector<std::string> problems;

  bool clears() const { return goldTick.has_value(); }
  bool complete() const { return clears() && collected == apples; }
};

// `looks` holds the course laid out in each look its level can draw, first the one whose apples
// count (they lie alike in all); a press must miss the pipes of every look. `name` names the
// course in the messages, as in "apple 4 of level 8".
Plan planCourse(std::span<const PlayField* const> looks, std::string_view name,
                const PlanOptions& options = {});

}  // namespace course_check
