// The course checker's proven schedule for a level, as runner-script text: it taps the prompt in
// its first tick, shoots every apple and the gold apple, and ends three seconds after the clear.
#pragma once

#include <string>

namespace ro::bench {

std::string checkerSchedule(int level);

}  // namespace ro::bench
