// What the desktop's `--headless` and the WebAssembly runner do alike around a run: read the
// script file, and tell the run's problems as lines of the program's own.
#pragma once

#include <filesystem>
#include <optional>

#include "ro/application.h"
#include "ro/file_store.h"
#include "ro/headless/headless_platform.h"
#include "ro/headless/script.h"

namespace ro::headless {

// The script in `file`, read whole and parsed; nothing when it cannot be read or has a bad line,
// after one line through `complain` ("--script: cannot read FILE", "FILE:LINE: problem").
std::optional<Script> readScriptFile(const std::filesystem::path& file,
                                     const MessageSink& complain);

// runScript, with each problem told through `complain` once the run is over: the runner ends on
// its first problem, so told afterwards it is still the last line.
int runScriptTelling(const Script& script, std::string_view scriptName, HeadlessPlatform& platform,
                     Application& app, const MessageSink& complain);

}  // namespace ro::headless
