/*
 * Supplies a fixed table of named moments, each with a function that starts a new headless game
 * and plays it up to that point. Nothing is played until a caller runs that function, and each
 * call gives the caller a game of its own.
 */
#include "heavy_moments.h"

#include <algorithm>
#include <sstream>
#include <string>

#include "checker_schedule.h"
#include "peak_moment.h"

namespace ro::bench {
namespace {

// The start of a runner script, cut after `ticks` ticks.
std::string firstTicksOf(const std::string& script, int ticks) {
  std::istringstream in(script);
  std::string out;
  int run = 0;
  for (std::string line; std::getline(in, line) && run < ticks;) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "tick") {
      int n = 1;
      words >> n;
      // Cuts the tick line that would pass the limit: with 440 of 450 ticks run, "tick 30" becomes
      // "tick 10". A bare "tick" counts as one.
      n = std::min(n, ticks - run);
      run += n;
      out += "tick " + std::to_string(n) + "\n";
    } else if (word == "down" || word == "up" || word == "tap") {
      // Touches use up no ticks and are copied whole; lines starting with another word are
      // dropped.
      out += line + "\n";
    }
  }
  return out;
}

std::unique_ptr<HeadlessGame> front(const char* script) {
  auto game = std::make_unique<HeadlessGame>(0);
  game->run(script);
  return game;
}

}  // namespace

const std::vector<HeavyMoment>& heavyMoments() {
  static const std::vector<HeavyMoment> moments = {
      {"shower over the level-10 course",
       [] {
         auto game = std::make_unique<HeadlessGame>(10);
         reachCoursePeak(*game);
         return game;
       }},
      {"shower reached by play (level 10)",
       [] {
         auto game = std::make_unique<HeadlessGame>(10);
         reachScheduledClearPeak(*game);
         return game;
       }},
      {"main menu", [] { return front("wait 7.5\n"); }},
      {"level select", [] { return front("wait 7.5\ntap 350 115\nwait 1.5\n"); }},
      {"level 10 mid-course",
       [] {
         auto game = std::make_unique<HeadlessGame>(10);
         game->run(firstTicksOf(checkerSchedule(10), 450));
         return game;
       }},
  };
  return moments;
}

}  // namespace ro::bench
