// The ways the binary runs: with a window, headless from a script, or a recorded run played back.
// Each gets the options already checked and the settings to hand to the engine, and returns the
// exit status.
#pragma once

#include <filesystem>

#include "options.h"
#include "settings_file.h"

namespace ro::app {

int runWindow(const Options& options, const std::filesystem::path& assets,
              const Settings& settings);
int runHeadless(const Options& options, const std::filesystem::path& assets,
                const Settings& settings);
// --replay FILE: in the window, or headless with --headless.
int runReplay(const Options& options, const std::filesystem::path& assets,
              const Settings& settings);

// "robo-orchard: " and the line, to stderr (ro::writeStderrLine).
void complain(const std::string& line);

}  // namespace ro::app
