// The version of the rules the levels play by: what a tick of a level does with the touches it is
// given. A replay carries it, and a game or a server replays only runs of its own rules, so a run
// of other rules is told apart from a run that does not play as it says.
//
// Bump it with every change that makes any level's tick behave otherwise (flight, scrolling,
// shots, timers, the course data): the golden replays of tests/scenarios/replays fail until they
// are recorded again (RO_UPDATE_GOLDEN=1 ctest -R scenario.replay), and recorded again they fail
// tests/game/replay/golden_replays_test.cpp until the version moves and their new rows are added
// there. Runs of older rules can no longer be proven once it moves, so a change that keeps every
// tick as it was must not bump it.
#pragma once

namespace game {

inline constexpr int kRulesVersion = 1;

}  // namespace game
