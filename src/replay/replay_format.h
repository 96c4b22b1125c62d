// The text form of a replay, format 2: a header of one `key value` line each, in this order,
// then one line per event, then the state hashes, one a line; every line ends in '\n':
//
//   robo-orchard replay 2
//   rules 1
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
//   hashes 14
//   5e0c93a1
//   ...
//
// Format 1 is the same without the `rules` line (its runs were played by rules version 1) and
// without the hashes; it is still read, and a run read from it is replayed and written in it.
// Numbers are written one way only (no sign on positives, no leading zeros, coordinates as the
// shortest decimal that reads back as the same float, hashes as 8 lowercase hexadecimal digits),
// and the reader takes nothing else, so a run has exactly one text. Later formats only add lines.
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
  // The problem is only that this game cannot play it: a newer format, or a run of other rules.
  // Nothing says the run is false; a game or a server of those rules may replay it.
  bool unsupported = false;
};

// Strict and bounded (replay.h): a replay of one of this game's formats, played by this game's
// rules, whose level is one of its own, played on this game's version of that level's course,
// with every number within its range and its events in order. Anything else is one problem, at
// its line.
ReplayRead parseReplay(std::string_view text);

}  // namespace game
