#include "verify/worker_pool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "verify/worker_protocol.h"

extern char** environ;

namespace server {

namespace {
// Waits for the worker's answer until `deadline`; nothing when it does not come, with
// `timedOut` telling a hang from a death.
std::optional<std::string> readAnswer(int fd, std::chrono::steady_clock::time_point deadline,
                                      bool& timedOut) {
  timedOut = false;
  for (;;) {
    // Worked out again after each interrupted poll(), so signals cannot stretch the deadline.
    // Rounding up keeps a last 0.4 ms as a 1 ms wait instead of cutting it to none.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready{.fd = fd, .events = POLLIN, .revents = 0};
    const int n = left.count() > 0 ? ::poll(&ready, 1, static_cast<int>(left.count())) : 0;
    if (n < 0 && errno == EINTR) continue;
    // Zero means the time ran out. A worker that died closes its pipe, which makes poll() return
    // at once; readMessage() then finds no message and `timedOut` stays false.
    if (n == 0) timedOut = true;
    if (n <= 0) return std::nullopt;
    return readMessage(fd);  // the answer is written whole, so it follows at once
  }
}
}  // namespace

WorkerPool::WorkerPool(WorkerPoolOptions options) : options_(std::move(options)) {
  if (options_.command.empty() || options_.workers < 1) {
    throw std::runtime_error("a worker pool needs a command and at least one worker");
  }
  // A worker that dies leaves a pipe whose writes would otherwise kill the server.
  ::signal(SIGPIPE, SIG_IGN);
  for (int i = 0; i < options_.workers; ++i) {
    idle_.push_back(start());
    all_.push_back(idle_.back());
  }
}

WorkerPool::~WorkerPool() {
  std::lock_guard lock(mutex_);
  for (Worker& worker : all_) stop(worker);
}

int WorkerPool::startsSoFar() const {
  std::lock_guard lock(mutex_);
  return starts_;
}

WorkerPool::Worker WorkerPool::start() {
  int in[2], out[2];
  // Close-on-exec keeps these ends out of workers spawned later. If one inherited another's input
  // pipe, closing it here would no longer end that worker's input. The dup2 actions below give the
  // child its own two ends without the flag.
  if (::pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error(std::strerror(errno));
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    throw std::runtime_error(std::strerror(errno));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  std::vector<char*> argv;
  for (const std::string& arg : options_.command) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawn() does not search PATH, so the command must be a path to the program. It returns
  // the error number itself and does not report through errno.
  const int failed = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  if (failed != 0) {
    ::close(in[1]);
    ::close(out[0]);
    throw std::runtime_error("cannot start the verifier " + options_.command[0] + ": " +
                             std::strerror(failed));
  }
  ++starts_;
  return {.pid = pid, .toWorker = in[1], .fromWorker = out[0]};
}

void WorkerPool::stop(Worker& worker) {
  if (worker.pid < 0) return;
  ::close(worker.toWorker);  // a healthy worker ends on the end of its input
  ::close(worker.fromWorker);
  ::kill(worker.pid, SIGKILL);
  // Waits for the killed process so that it does not stay a zombie, again if a signal interrupts.
  // SIGKILL makes sure even a hung worker ends.
  while (::waitpid(worker.pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  // Clearing the pid makes a second stop() on the same object do nothing.
  worker = {};
}

int WorkerPool::running() {
  std::lock_guard lock(mutex_);
  // A worker that died while idle would otherwise only be found by the next replay it is given.
  std::erase_if(idle_, [this](const Worker& worker) {
    if (::waitpid(worker.pid, nullptr, WNOHANG) != worker.pid) return false;
    ::close(worker.toWorker);
    ::close(worker.fromWorker);
    std::replace_if(
        all_.begin(), all_.end(), [&](const Worker& w) { return w.pid == worker.pid; }, Worker{});
    return true;
  });
  startMissing();
  freed_.notify_all();  // a request may be waiting for the worker started here
  return alive();
}

int WorkerPool::alive() const {
  return static_cast<int>(
      std::count_if(all_.begin(), all_.end(), [](const Worker& w) { return w.pid >= 0; }));
}

// Expects mutex_ to be held. It does nothing when the workers are merely busy, since their slots
// still have a pid.
void WorkerPool::startMissing() {
  for (Worker& slot : all_) {
    if (slot.pid >= 0) continue;
    try {
      slot = start();
    } catch (const std::runtime_error&) {
      return;  // still cannot: the request waits, and is told to come back later
    }
    idle_.push_back(slot);
  }
}

WorkerPool::Answer WorkerPool::ask(const Worker& worker, std::string_view replay) const {
  const auto deadline = std::chrono::steady_clock::now() + options_.replayTimeout;
  // The worker's end is the server's fault, never the run's: the run is not refused for it.
  if (!writeMessage(worker.toWorker, replay)) {
    return {Verdict::unavailable("the verifier stopped before it could read the replay"), true};
  }
  bool timedOut = false;
  const auto answer = readAnswer(worker.fromWorker, deadline, timedOut);
  if (!answer) {
    return {Verdict::unavailable(timedOut ? "replaying it took longer than the verifier allows"
                                          : "the verifier stopped while replaying it"),
            true};
  }
  return {verdictFromJson(*answer), false};
}

Verdict WorkerPool::verify(std::string_view replay) {
  Worker worker;
  {
    std::unique_lock lock(mutex_);
    if (idle_.empty()) startMissing();
    if (alive() == 0) return Verdict::unavailable("no verifier is running");  // nothing to wait for
    if (!freed_.wait_for(lock, options_.queueTimeout, [this] { return !idle_.empty(); })) {
      return Verdict::unavailable("every verifier is busy");
    }
    worker = idle_.back();
    idle_.pop_back();
  }
  Answer answer = ask(worker, replay);
  std::lock_guard lock(mutex_);
  if (answer.workerBroken) {
    const Worker old = worker;
    stop(worker);
    try {
      worker = start();
    } catch (const std::runtime_error&) {
      worker = {};  // started again when a request finds no worker free
    }
    std::replace_if(
        all_.begin(), all_.end(), [&](const Worker& w) { return w.pid == old.pid; }, worker);
  }
  if (worker.pid >= 0) idle_.push_back(worker);
  freed_.notify_one();
  return std::move(answer.verdict);
}

}  // namespace server
