// The text form of a replay, version 1: a header of one `key value` line each, in this order,
// then one line per event, every line ending in '\n':
//
//   robo-orchard replay 1
//   level 3
//   course 8c97e1af037d6960
//   seed 1700000000
//   sound 0
//   attempt 2
//   best 4
//   ticks 812
//   outcome cleared 6
//   events 7
//   1 down 0 400 240
//   2 up 0 400 240
//   415 resume
//   ...
//
// Numbers are written one way only (no sign on positives, no leading zeros, coordinates as the
// shortest decimal that reads back as the same float), and the reader takes nothing else, so a
// run has exactly one text. Later versions only add lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "replay/replay.h"

namespace game {

std::string formatReplay(const Replay& replay);

struct ReplayRead {
  std::optional<Replay> replay;
  int line = 0;         // of the problem, from 1; 0 when it concerns the whole file
  std::string problem;  // empty when the replay was read
};

// Strict and bounded (replay.h): a replay of this game's format whose level is one of its own,
// played on this game's version of that level's course, with every number within its range and
// its events in order. Anything else is one problem, at its line.
ReplayRead parseReplay(std::string_view text);

}  // namespace game
