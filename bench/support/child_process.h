// Runs a program as a child process and measures it from outside: the wall time from just before
// the fork to its exit, to the first frame it presents (when asked to tell), and its peak
// resident memory as the kernel counted it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ro::bench {

struct ChildOptions {
  std::vector<std::string> argv = {};  // argv[0] is the program's path
  // NAME=VALUE entries set on top of this process's environment.
  std::vector<std::string> env = {};
  // Where the child's stdout goes; empty: /dev/null. Its stderr stays this process's.
  std::filesystem::path stdoutFile = {};
  // Passes RO_FIRST_PRESENT_FD and waits for the byte the window loop writes there.
  bool timeFirstPresent = false;
};

struct ChildResult {
  int exitStatus = -1;                        // -1 when it did not exit normally
  double seconds = 0;                         // fork to exit
  std::optional<double> firstPresentSeconds;  // fork to the first present's byte
  long maxRssKb = 0;                          // ru_maxrss of the child
};

// Throws when the process cannot be started.
ChildResult runChild(const ChildOptions& options);

}  // namespace ro::bench
