// Runs the real robo-orchard binary with arguments (no shell) and collects what it printed.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace ro::headless::test {

struct RunResult {
  int status = -1;  // exit status, or -1 when it did not exit normally (or was stopped)
  std::string out;
  std::string err;
  long peakMemoryKb = 0;  // the child's resident peak (ru_maxrss)
};

// A run still going after this long is killed, so a game that hangs fails its test instead of
// stopping the suite; far above what any run takes, even under the sanitizers.
inline constexpr std::chrono::seconds kRunLimit{120};

// `env` entries are NAME=VALUE, added to this process's environment, or a bare NAME, taken out
// of it. A run killed at `limit` has status -1.
RunResult runBinary(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                    const std::vector<std::string>& env = {},
                    std::chrono::seconds limit = kRunLimit);

// The same for any program: `args` starts with the program's own path.
RunResult runProgram(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                     const std::vector<std::string>& env = {},
                     std::chrono::seconds limit = kRunLimit);

// The start both make, for tests that keep a run going: `args` (the program's own path first)
// with `env` applied as above, stdout and stderr written to `out` and `err`. The child's pid, or
// -1 when it could not be started.
pid_t spawnProgram(const std::vector<std::string>& args, const std::vector<std::string>& env,
                   const std::filesystem::path& out, const std::filesystem::path& err);

// All a run wrote to one of its output files.
std::string readOutput(const std::filesystem::path& file);

}  // namespace ro::headless::test
