// The version of the rules the levels play by: what a tick of a level does with the touches it is
// given. A replay carries it, and a game or a server replays only runs of its own rules, so a run
// of other rules is told apart from a run that does not play as it says.
//
// Bump it with every change that makes any level's tick behave otherwise (flight, scrolling,
// shots, timers, the course data): the golden replays in tests/scenarios/replays then fail until
// they are recorded again under the new version (tools/record-golden-replays.sh). Runs of older
// rules can no longer be proven once it moves, so a change that keeps every tick as it was must
// not bump it.
#pragma once

namespace game {

inline constexpr int kRulesVersion = 1;

}  // namespace game
