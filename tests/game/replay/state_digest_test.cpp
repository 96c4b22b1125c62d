// The two digests of a run's states: the run's moves with every tick, the play's only with the
// ticks that changed something while the outcome was still open.
#include "replay/state_digest.h"

#include <gtest/gtest.h>

#include <vector>

namespace game {
namespace {

struct Tick {
  std::uint64_t state;
  bool settled = false;
};

StateDigest digestOf(const std::vector<Tick>& ticks) {
  StateDigest d;
  for (const Tick& t : ticks) d.add(t.state, t.settled);
  return d;
}

TEST(StateDigest, ThePlayIsWhatChangedUntilTheOutcomeWasSettled) {
  const std::vector<Tick> played = {{1}, {2}, {3}, {4, true}};
  const struct {
    const char* name;
    std::vector<Tick> ticks;
    bool samePlay;
  } cases[] = {
      {"a longer wait where nothing moved", {{1}, {1}, {1}, {2}, {3}, {4, true}}, true},
      {"a longer wait after the outcome", {{1}, {2}, {3}, {4, true}, {5}, {6}, {4}}, true},
      {"the same states in another order", {{1}, {3}, {2}, {4, true}}, false},
      {"back to a state it had left", {{1}, {2}, {1}, {2}, {3}, {4, true}}, false},
      {"settled a tick later", {{1}, {2}, {3}, {4}, {5, true}}, false},
      {"another settled state", {{1}, {2}, {3}, {5, true}}, false},
  };
  const StateDigest reference = digestOf(played);
  for (const auto& c : cases) {
    const StateDigest d = digestOf(c.ticks);
    EXPECT_EQ(d.play() == reference.play(), c.samePlay) << c.name;
    EXPECT_NE(d.run(), reference.run()) << c.name << ": every tick counts for the run";
  }
  EXPECT_EQ(digestOf(played).run(), reference.run());
}

}  // namespace
}  // namespace game
