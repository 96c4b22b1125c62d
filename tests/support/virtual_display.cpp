/*
 * Starts Xvfb as a child process and learns its display number through a pipe. The constructor
 * reports failure by leaving the name empty, which is what ok() tests, and the process id is kept
 * so that the server can be killed and reaped later.
 */
#include "virtual_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

extern char** environ;

namespace ro::test {

namespace {
constexpr const char* kXvfb = "/usr/bin/Xvfb";
}

bool haveXvfb() { return std::filesystem::exists(kXvfb); }

VirtualDisplay::VirtualDisplay() {
  int ready[2];
  if (!haveXvfb() || ::pipe(ready) != 0) return;
  // -displayfd: the server picks a free display and writes its number there once it listens.
  std::vector<std::string> args = {kXvfb,       "-displayfd", std::to_string(ready[1]),
                                   "-screen",   "0",          "1024x768x24",
                                   "-nolisten", "tcp"};
  std::vector<char*> argv;
  // These pointers lead into the strings of `args`, which must stay unchanged until the spawn.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child needs only the write end, which stays open across exec under the number given in its
  // arguments.
  posix_spawn_file_actions_addclose(&actions, ready[0]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const int spawned = posix_spawn(&pid_, kXvfb, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ready[1]);
  if (spawned != 0) {
    pid_ = -1;
    ::close(ready[0]);
    return;
  }
  std::string number;
  pollfd wait{ready[0], POLLIN, 0};
  char c = 0;
  // Poll waits up to 10 s before each byte. If the server exits early, read returns 0 and the loop
  // ends, because the parent has closed its own write end. For "99\n" the name becomes ":99".
  while (::poll(&wait, 1, 10000) == 1 && ::read(ready[0], &c, 1) == 1 && c != '\n') {
    number.push_back(c);
  }
  ::close(ready[0]);
  if (number.empty()) {
    kill();
    return;
  }
  name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() { kill(); }

void VirtualDisplay::kill() {
  // A pid of -1 or 0 would make the system call signal many processes instead of one. Resetting it
  // below also lets the destructor follow an explicit kill() harmlessly.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

}  // namespace ro::test
