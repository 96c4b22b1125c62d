#include "playthrough.h"

#include "checker_schedule.h"

namespace ro::bench {

std::string playThroughScript() {
  // The menu's start button, then level 1 in the level select; each fade is waited out, since
  // a touch during one is dropped.
  std::string script = "wait 7.5\ntap 350 115\nwait 1.5\ntap 140 279\nwait 3.5\n";
  for (int level = 1; level <= kLevels; ++level) {
    // Each schedule taps the prompt first and ends with the clear panel up.
    script += checkerSchedule(level);
    script += "tap 470 92\nwait 1.5\n";  // next level (the last one refuses)
  }
  script += "key back\nwait 1.5\nkey back\nwait 1.5\nkey back\ntick\n";
  return script;
}

}  // namespace ro::bench
