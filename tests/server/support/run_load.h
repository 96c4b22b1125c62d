// Runs sent to whole server processes the way many games' outboxes send them, for the tests that
// kill, restart, back up or starve a server under load: each bounded in time, on 127.0.0.1.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "db/database_url.h"

namespace server::test {

// Limits far above any test's load, so that only the server's faults refuse a run.
extern const std::vector<std::string> kNoLimits;

// The body of a run of the fake verifier: player `player`'s run number `salt`.
std::string runBody(int player, int salt);

// Sends runs until told to stop (60 s at most), each until it gets an answer, moving on to the
// next port when one does not answer. Keeps the salts answered "accepted".
struct Submitter {
  std::vector<int> ports;
  int player;
  std::atomic<bool>* stop;
  int sent = 0;
  std::set<int> accepted = {};
  int retries = 0;
  std::vector<std::string> refusals = {};  // answers no retry can change

  void operator()();
};

std::vector<Submitter> submitters(int count, const std::vector<int>& ports,
                                  std::atomic<bool>& stop);
std::size_t acceptedCount(const std::vector<Submitter>& list);

// Runs the submitters, calls `meanwhile` once they are under way, lets them go on a while
// after it, and stops them.
void underLoad(std::vector<Submitter>& submitters, std::atomic<bool>& stop,
               const std::function<void()>& meanwhile);

// Every accepted run is in the database once, and each player's total is the sum of bests.
void expectEveryAcceptedRunOnce(const DatabaseUrl& url, const std::vector<Submitter>& submitters);

}  // namespace server::test
