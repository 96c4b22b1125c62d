// The two ways the binary runs: with a window, or headless from a script. Both get the options
// already checked and the settings to hand to the engine; each returns the exit status.
#pragma once

#include <filesystem>

#include "options.h"
#include "settings_file.h"

namespace ro::app {

int runWindow(const Options& options, const std::filesystem::path& assets,
              const Settings& settings);
int runHeadless(const Options& options, const std::filesystem::path& assets,
                const Settings& settings);

// "robo-orchard: " and the line, to stderr (ro::writeStderrLine).
void complain(const std::string& line);

}  // namespace ro::app
