// The real robo-orchard binary started in the background, for tests that act on it while it
// runs (a second game on its folder, its display taken away) and then end it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "run_binary.h"

namespace ro::headless::test {

class RunningBinary {
 public:
  // `args` and `env` as for runProgram; `args` starts with the program's own path.
  RunningBinary(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                const std::vector<std::string>& env = {});
  // Kills it if it still runs, so a failing test never leaves it behind.
  ~RunningBinary();
  RunningBinary(const RunningBinary&) = delete;
  RunningBinary& operator=(const RunningBinary&) = delete;

  pid_t pid() const { return pid_; }
  // Sends `signal` (when not 0) and waits at most `limit` for it to end; a process still running
  // then is killed, and its status is -1.
  RunResult stop(int signal, std::chrono::milliseconds limit = std::chrono::seconds(20));

 private:
  std::filesystem::path out_;
  std::filesystem::path err_;
  pid_t pid_ = -1;  // after the files' names, which its start needs
};

}  // namespace ro::headless::test
