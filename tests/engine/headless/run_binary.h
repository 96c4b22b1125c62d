// Runs the real robo-orchard binary with arguments (no shell) and collects what it printed.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace ro::headless::test {

struct RunResult {
  int status = -1;  // exit status, or -1 when it did not exit normally
  std::string out;
  std::string err;
  long peakMemoryKb = 0;  // the child's resident peak (ru_maxrss)
};

// `env` entries are NAME=VALUE, added to this process's environment, or a bare NAME, taken out
// of it.
RunResult runBinary(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                    const std::vector<std::string>& env = {});

// The same for any program: `args` starts with the program's own path.
RunResult runProgram(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                     const std::vector<std::string>& env = {});

}  // namespace ro::headless::test
