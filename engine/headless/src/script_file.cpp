/*
 * Reads a script file into a checked Script and wraps runScript so that its problems reach the
 * caller's message sink. Both functions report through `complain`, one line per call.
 */
#include "ro/headless/script_file.h"

#include <fstream>
#include <sstream>
#include <string>

#include "ro/headless/script_runner.h"

namespace ro::headless {

std::optional<Script> readScriptFile(const std::filesystem::path& file,
                                     const MessageSink& complain) {
  const std::string name = file.string();
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // An empty file sets the fail bit on `text`, not on `in`, so it counts as an empty script and
  // not as unreadable.
  if (!in || in.bad()) {
    complain("--script: cannot read " + name);
    return std::nullopt;
  }
  Script script = parseScript(text.str());
  if (script.error) {
    complain(name + ":" + std::to_string(script.error->line) + ": " + script.error->message);
    return std::nullopt;
  }
  return script;
}

int runScriptTelling(const Script& script, std::string_view scriptName, HeadlessPlatform& platform,
                     Application& app, const MessageSink& complain) {
  // Held back in memory so that nothing is told before runScript returns.
  std::ostringstream problems;
  const int status = runScript(script, scriptName, platform, app, problems);
  std::istringstream lines(problems.str());
  for (std::string line; std::getline(lines, line);) complain(line);
  return status;
}

}  // namespace ro::headless
