#include "verify/verify_worker.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>

#include "verify/worker_protocol.h"

namespace server {

int runVerifyWorker(RunVerifier& verifier, int in, int out) {
  // A worker never outlives its server: one caught in a replay that does not end would not see
  // its input close when the server ends without waiting for it (kill -9, or a stop whose
  // drain ran out).
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() == 1) return 0;  // the server went before the line above
  while (const auto replay = readMessage(in)) {
    if (!writeMessage(out, verdictToJson(verifier.verify(*replay)))) return 1;
  }
  return 0;
}

}  // namespace server
