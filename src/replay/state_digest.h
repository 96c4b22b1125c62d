// What a level's state did over a run, from the hash of it the level makes at the end of every
// tick's update (the things the play depends on: the robot's flight, the course, the score, what
// may still move). Kept as two digests:
//   - the run's, every tick folded in, so that a tick that differs shows from then on; a replay
//     keeps it second by second, and a refusal names the first second that differs;
//   - the play's, only the ticks that changed the state, up to the one that settled the outcome.
//     A tick in which nothing the play depends on moved (a wait at the prompt), and whatever
//     comes once the outcome is settled (the second before the panel), is no part of the play:
//     two runs with the same play differ only in what did not matter to it.
#pragma once

#include <cstdint>

#include "replay/fnv1a.h"

namespace game {

class StateDigest {
 public:
  void add(std::uint64_t state, bool settled) {
    fold(run_, state);
    if (settled_) return;
    if (!any_ || state != last_) fold(play_, state);
    any_ = true;
    last_ = state;
    settled_ = settled;
  }

  std::uint64_t run() const { return run_.value(); }
  // As a replay keeps it, in 32 bits: a determinism check, not a proof.
  std::uint32_t runSample() const { return static_cast<std::uint32_t>(run() ^ (run() >> 32)); }
  std::uint64_t play() const { return play_.value(); }

 private:
  static void fold(Fnv1a& into, std::uint64_t state) {
    into.word(static_cast<std::uint32_t>(state));
    into.word(static_cast<std::uint32_t>(state >> 32));
  }

  Fnv1a run_;
  Fnv1a play_;
  std::uint64_t last_ = 0;
  bool any_ = false;
  bool settled_ = false;
};

}  // namespace game
