/*
 * Starts a program with posix_spawn, its stdout and stderr sent to files, polls it until it ends
 * or its time is up, then reads the files back into a RunResult. runBinary only puts RO_BINARY in
 * front of the arguments and hands over to runProgram, which calls spawnProgram, waitAtMost and
 * readOutput in that order. Files instead of pipes mean that a child that prints a lot can't block
 * on a full pipe while the parent only waits.
 */
#include "run_binary.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <thread>

extern char** environ;

namespace ro::headless::test {

namespace {
// The child's wait status (and its resource use in `usage`), or nothing once it had to be
// killed at the limit.
std::optional<int> waitAtMost(pid_t pid, std::chrono::seconds limit, rusage& usage) {
  // The steady clock keeps the limit true when the system time is changed during a run.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    // With WNOHANG this gives 0 while the child runs, its pid once it has ended and been reaped,
    // and -1 on an error.
    const pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) return status;
    if (done < 0) return std::nullopt;
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid, SIGKILL);
      // Reaps the killed child, so no zombie stays, and fills `usage` for a killed run too.
      wait4(pid, &status, 0, &usage);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}
}  // namespace

RunResult runBinary(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                    const std::vector<std::string>& env, std::chrono::seconds limit) {
  std::vector<std::string> withProgram = {RO_BINARY};
  withProgram.insert(withProgram.end(), args.begin(), args.end());
  return runProgram(withProgram, scratch, env, limit);
}

pid_t spawnProgram(const std::vector<std::string>& args, const std::vector<std::string>& env,
                   const std::filesystem::path& out, const std::filesystem::path& err) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

  // argv needs writable char pointers, so the strings are copied. They must not be moved or
  // resized once data() is taken.
  std::vector<std::string> argStore = args;
  std::vector<char*> argv;
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The first of two entries with one name is the one getenv finds.
  std::vector<std::string> envStore;
  std::vector<std::string> unset;
  for (const std::string& e : env) {
    if (e.find('=') == std::string::npos) {
      // The "=" makes the prefix test below match whole names: "HOME=" takes out HOME=/root but
      // leaves HOMEPAGE=x.
      unset.push_back(e + "=");
    } else {
      envStore.push_back(e);
    }
  }
  // Placed between the two sources on purpose: a caller's own SDL_AUDIODRIVER=... comes earlier
  // and wins, while an inherited one comes later and loses.
  envStore.emplace_back("SDL_AUDIODRIVER=dummy");
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    if (std::none_of(unset.begin(), unset.end(),
                     [&](const std::string& name) { return entry.starts_with(name); })) {
      envStore.emplace_back(entry);
    }
  }
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = -1;
  // The error comes back as the return value, and the path is used as given, with no search of
  // PATH.
  if (posix_spawn(&pid, argStore.front().c_str(), &actions, nullptr, argv.data(), envp.data()) !=
      0) {
    pid = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

std::string readOutput(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

RunResult runProgram(const std::vector<std::string>& args, const std::filesystem::path& scratch,
                     const std::vector<std::string>& env, std::chrono::seconds limit) {
  const std::filesystem::path outFile = scratch / "stdout.txt";
  const std::filesystem::path errFile = scratch / "stderr.txt";
  RunResult result;
  bool killed = false;
  if (const pid_t pid = spawnProgram(args, env, outFile, errFile); pid > 0) {
    rusage usage{};
    const std::optional<int> status = waitAtMost(pid, limit, usage);
    // A child ended by a signal has no exit status, so it keeps the -1.
    if (status && WIFEXITED(*status)) result.status = WEXITSTATUS(*status);
    result.peakMemoryKb = usage.ru_maxrss;
    killed = !status;
  }
  result.out = readOutput(outFile);
  result.err = readOutput(errFile);
  if (killed)
    result.err += "(killed: still running after " + std::to_string(limit.count()) + " s)\n";
  return result;
}

}  // namespace ro::headless::test
