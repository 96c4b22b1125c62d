#include "running_binary.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace ro::headless::test {

namespace {
std::string slurp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
}  // namespace

RunningBinary::RunningBinary(const std::vector<std::string>& args,
                             const std::filesystem::path& scratch,
                             const std::vector<std::string>& env)
    : out_(scratch / ("stdout-" + std::to_string(::getpid()) + "-bg.txt")),
      err_(scratch / ("stderr-" + std::to_string(::getpid()) + "-bg.txt")) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> argStore = args;
  std::vector<char*> argv;
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The first of two entries with one name is the one getenv finds.
  std::vector<std::string> envStore = env;
  envStore.emplace_back("SDL_AUDIODRIVER=dummy");
  for (char** e = environ; *e != nullptr; ++e) envStore.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);
  if (posix_spawn(&pid_, argStore.front().c_str(), &actions, nullptr, argv.data(), envp.data()) !=
      0) {
    pid_ = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
}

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
  pid_ = -1;
  result.out = slurp(out_);
  result.err = slurp(err_);
  return result;
}

}  // namespace ro::headless::test
