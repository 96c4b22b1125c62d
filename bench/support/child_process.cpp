/*
 * Forks and executes one program, then reports its exit status, times and peak memory. The child
 * makes only plain system calls between fork and exec, as its strings and pointer arrays already
 * exist. When the first present is timed, a pipe brings one byte back, and the parent reads it
 * before reaping the child.
 */
#include "child_process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace ro::bench {

ChildResult runChild(const ChildOptions& options) {
  using Clock = std::chrono::steady_clock;
  // Everything the child needs is made before the clock starts.
  std::vector<std::string> env = options.env;
  int marks[2] = {-1, -1};
  if (options.timeFirstPresent) {
    if (::pipe2(marks, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    // The child keeps the writing end open across exec under the same number.
    env.push_back("RO_FIRST_PRESENT_FD=" + std::to_string(marks[1]));
  }
  std::vector<std::string> merged;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    // The comparison includes the '=', so an override RO_MAX_FRAMES=1 replaces an inherited
    // RO_MAX_FRAMES=600 but leaves RO_MAX=5 alone.
    for (const std::string& mine : env)
      replaced |= mine.compare(0, name.size() + 1, name + "=") == 0;
    if (!replaced) merged.push_back(entry);
  }
  merged.insert(merged.end(), env.begin(), env.end());
  std::vector<char*> envp, argv;
  // The pointers lead into the strings themselves, so merged must not change between here and the
  // exec.
  for (std::string& e : merged) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = options.argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string out = options.stdoutFile.empty() ? "/dev/null" : options.stdoutFile.string();

  const auto start = Clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) ::dup2(fd, 1);
    if (marks[1] >= 0) ::fcntl(marks[1], F_SETFD, 0);  // kept across exec
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ChildResult result;
  // The parent closes its writing end before reading; otherwise a child that exits without writing
  // would leave the read blocked, instead of ending it with 0 and no first-present time.
  if (marks[0] >= 0) {
    ::close(marks[1]);
    char byte;
    if (::read(marks[0], &byte, 1) == 1) {
      result.firstPresentSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    }
    ::close(marks[0]);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid) throw std::runtime_error("wait4 failed");
  result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // A failed exec shows as 127, a child killed by a signal as -1.
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.maxRssKb = usage.ru_maxrss;
  return result;
}

}  // namespace ro::bench
