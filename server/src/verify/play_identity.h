// Who owns a run: the first player who submitted its play. A play is what the level did with the
// touches it was given (StateDigest::play: every change of what the play depends on, up to the
// settled outcome), under its rules, on its level and course, to its outcome. Every replay of one
// play has one identity, whatever else its bytes carry: the seed and the store's values, the
// coordinates and ids of touches, a tick without elapsed time, a wait where nothing moved, or
// anything after the outcome was settled.
#pragma once

#include <cstdint>
#include <string>

#include "replay/replay.h"

namespace server {

// 64 lowercase hexadecimal digits: SHA-256 of the play's canonical text.
std::string playIdentity(const game::Replay& run, std::uint64_t playDigest);

}  // namespace server
