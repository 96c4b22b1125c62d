/*
 * Starts a program through spawnProgram and keeps its pid until stop ends it. stop signals the
 * child, polls until it ends or the limit passes, then reads the files it wrote. The destructor
 * goes through stop as well, so the child is also reaped there.
 */
#include "running_binary.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace ro::headless::test {

RunningBinary::RunningBinary(const std::vector<std::string>& args,
                             const std::filesystem::path& scratch,
                             const std::vector<std::string>& env)
    : out_(scratch / ("stdout-" + std::to_string(::getpid()) + "-bg.txt")),
      err_(scratch / ("stderr-" + std::to_string(::getpid()) + "-bg.txt")),
      pid_(spawnProgram(args, env, out_, err_)) {}

RunningBinary::~RunningBinary() {
  if (pid_ > 0) stop(SIGKILL);
}

RunResult RunningBinary::stop(int signal, std::chrono::milliseconds limit) {
  RunResult result;
  if (pid_ <= 0) return result;
  if (signal != 0) ::kill(pid_, signal);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  pid_t done = 0;
  while ((done = ::waitpid(pid_, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (done == 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
  } else if (WIFEXITED(status)) {
    result.status = WEXITSTATUS(status);
  }
  // Once reaped, the pid may go to another process. Forgetting it makes a second stop, or the
  // destructor after one, send no signal.
  pid_ = -1;
  result.out = readOutput(out_);
  result.err = readOutput(err_);
  return result;
}

}  // namespace ro::headless::test
