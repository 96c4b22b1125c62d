// The tests' stand-in for the game's verifier, so that the server can be tested without playing
// levels: a "replay" here is one line of words that says what the verifier is to find, e.g.
// "fake level 10 score 9 cleared 1 ticks 823 course c1 salt 7 play p" (the salt makes replays
// apart; replays that name one play are one play, and each without is a play of its own), or
// "fake refuse", "fake unsupported", "fake unavailable", "fake crash", "fake hang". Anything
// else is refused as unreadable.
#pragma once

#include <cstdio>
#include <string>

#include "verify/run_verifier.h"

namespace server::test {

struct FakeRun {
  int level = 10;
  int score = 9;
  bool cleared = true;
  int salt = 0;
  std::string course = "test-courses";
  std::string play = {};  // empty: the replay's own
};

std::string fakeReplay(const FakeRun& run);

// Player ids are 32 hex digits; the first picks the count shard, so tests vary it.
inline std::string playerId(int n) {
  char id[33];
  std::snprintf(id, sizeof id, "%x%031x", n % 16, n);
  return id;
}

class FakeVerifier final : public RunVerifier {
 public:
  // "crash" and "hang" mean something only to the worker program, which really crashes or hangs.
  Verdict verify(std::string_view replay) override;
};

}  // namespace server::test
