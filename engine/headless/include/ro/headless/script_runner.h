// Plays a checked script against a headless platform and the game's application object.
#pragma once

#include <ostream>
#include <string_view>

#include "ro/application.h"
#include "ro/headless/headless_platform.h"
#include "ro/headless/script.h"

namespace ro::headless {

// Each command acts before the next tick; the run stops early when the game ends. Problems met
// while running (a screenshot that cannot be written) go to `err` as "NAME:LINE: problem".
// Returns the exit status: 0 when the script ran to its end or the game ended, 1 on a problem.
// The application must have been launched already.
int runScript(const Script& script, std::string_view scriptName, HeadlessPlatform& platform,
              Application& app, std::ostream& err);

}  // namespace ro::headless
