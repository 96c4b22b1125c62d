/*
 * Runs the server as a child process and learns its port from the first line it prints. kill() and
 * terminate() wait for the child and set pid_ to -1, so the destructor ends only a server that
 * neither has ended yet.
 */
#include "server_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace server::test {

ServerProcess::ServerProcess(const std::string& db, std::vector<std::string> extra,
                             bool realVerifier) {
  std::vector<std::string> args = {RO_TEST_SERVER_BINARY, "--db", db};
  if (!realVerifier) args.insert(args.end(), {"--verifier", RO_TEST_FAKE_WORKER});
  // A default is added only when `extra` does not hold the flag as an argument of its own;
  // "--workers=4" would not be recognised.
  if (std::find(extra.begin(), extra.end(), "--workers") == extra.end()) {
    args.insert(args.end(), {"--workers", "2"});
  }
  if (std::find(extra.begin(), extra.end(), "--listen") == extra.end()) {
    args.insert(args.end(), {"--listen", "127.0.0.1:0"});
  }
  if (std::find(extra.begin(), extra.end(), "--request-log") == extra.end()) {
    args.insert(args.end(), {"--request-log", requestLog().string()});
  }
  args.insert(args.end(), extra.begin(), extra.end());
  // argv points into the strings of `args`, so `args` must not change until the spawn.
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  // Close-on-exec, so that a server another thread starts meanwhile does not inherit this one's
  // pipe and keep it open after this server ended without a word.
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copy made by dup2 does not carry close-on-exec, so stdout stays open in the server.
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const int failed = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (failed != 0) {
    ::close(out[0]);
    throw std::runtime_error("cannot start the server");
  }
  // "listening on 127.0.0.1:PORT with …", within 30 s.
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Byte by byte, up to the newline. The parent has closed its own write end, so a server that
  // exits early ends the read at once instead of after 30 s.
  for (char c = 0; c != '\n';) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd ready{.fd = out[0], .events = POLLIN, .revents = 0};
    if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
    if (::read(out[0], &c, 1) != 1) break;
    if (c != '\n') line += c;
  }
  ::close(out[0]);
  const auto colon = line.find(':');
  if (!line.starts_with("listening on ") || colon == std::string::npos) {
    // No destructor runs for an object whose constructor throws, so the child must be ended here.
    terminate();
    throw std::runtime_error("the server did not start: '" + line + "'");
  }
  // stoi stops at the first non-digit: "40123 with" gives 40123.
  port_ = std::stoi(line.substr(colon + 1));
}

ServerProcess::~ServerProcess() {
  if (pid_ > 0) terminate();
}

void ServerProcess::kill() {
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

int ServerProcess::terminate() {
  int status = 0;
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  // A server ended by a signal has no exit status and gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace server::test
