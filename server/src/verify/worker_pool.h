// A RunVerifier that hands each replay to one of a fixed set of worker processes (the server's
// own binary with --verify-worker, or whatever command is given). A request waits for a free
// worker; a worker that dies or overruns its time is killed and started again, and the replay
// it held is unavailable with the reason: the server's fault, so the client tries it again. One
// that cannot be started again then is tried again when a request finds no worker free, so the
// pool never shrinks for good.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "verify/run_verifier.h"

namespace server {

struct WorkerPoolOptions {
  std::vector<std::string> command;  // argv of a worker; command[0] is the program's path
  int workers = 4;
  // Wall time one replay may take: far above any genuine run's (milliseconds), so only a
  // worker that hangs reaches it.
  std::chrono::milliseconds replayTimeout{10000};
  // How long a request waits for a free worker before it is told to come back later.
  std::chrono::milliseconds queueTimeout{5000};
};

class WorkerPool final : public RunVerifier {
 public:
  // Starts every worker; throws std::runtime_error when one cannot be started.
  explicit WorkerPool(WorkerPoolOptions options);
  ~WorkerPool() override;
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  Verdict verify(std::string_view replay) override;
  // Workers alive, after replacing those that died while idle.
  int running() override;

  // Workers started since the pool was made, the first ones included.
  int startsSoFar() const;

 private:
  struct Worker {
    pid_t pid = -1;
    int toWorker = -1;
    int fromWorker = -1;
  };

  struct Answer {
    Verdict verdict;
    bool workerBroken = false;  // it died, hung or broke off a message: it must be replaced
  };

  Worker start();  // under mutex_, or in the constructor
  // Workers that could not be started again after one died; under mutex_.
  void startMissing();
  int alive() const;  // under mutex_
  static void stop(Worker& worker);
  Answer ask(const Worker& worker, std::string_view replay) const;

  WorkerPoolOptions options_;
  mutable std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<Worker> idle_;
  std::vector<Worker> all_;  // for the destructor; entries are replaced on restart
  int starts_ = 0;
};

}  // namespace server
