// A runner script that plays the whole game headless as a player would: the loading screen, the
// menu, the level select, then every level from 1 to 10 cleared with the course checker's
// schedule and left through the clear panel's next-level button, and back out to the end.
#pragma once

#include <string>

namespace ro::bench {

inline constexpr int kLevels = 10;

std::string playThroughScript();

}  // namespace ro::bench
