/*
 * Answers each replay read from `in` with one verdict on `out`, in the order they came.
 */
#include "verify/verify_worker.h"

#include "verify/worker_protocol.h"

namespace server {

int runVerifyWorker(RunVerifier& verifier, int in, int out) {
  while (const auto replay = readMessage(in)) {
    if (!writeMessage(out, verdictToJson(verifier.verify(*replay)))) return 1;
  }
  return 0;
}

}  // namespace server
