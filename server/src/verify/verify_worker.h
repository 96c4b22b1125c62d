// The worker side of the verification pool: replays in, verdicts out, one at a time, until the
// server closes the pipe. A worker is a process of its own because the game keeps its random
// generator process-wide (srand48 at each level's set-up), so two replays may never share one.
#pragma once

#include "verify/run_verifier.h"

namespace server {

// Returns the process's exit status: 0 when the input ended, 1 when the output broke.
int runVerifyWorker(RunVerifier& verifier, int in, int out);

}  // namespace server
