// A RunVerifier that counts what another one does, for the metrics: verdicts, how long each
// took, and how many replays wait for a worker.
#pragma once

#include "metrics/server_metrics.h"
#include "verify/run_verifier.h"

namespace server {

class MeasuredVerifier final : public RunVerifier {
 public:
  MeasuredVerifier(RunVerifier& inner, ServerMetrics& metrics, int workers)
      : inner_(inner), metrics_(metrics) {
    metrics_.verifyWorkers(workers);
  }

  Verdict verify(std::string_view replay) override {
    const auto start = std::chrono::steady_clock::now();
    metrics_.verificationStarted();
    Verdict verdict = Verdict::unavailable("the verifier failed");
    try {
      verdict = inner_.verify(replay);
    } catch (...) {
      metrics_.verificationEnded(verdict.kind, std::chrono::steady_clock::now() - start);
      throw;
    }
    metrics_.verificationEnded(verdict.kind, std::chrono::steady_clock::now() - start);
    return verdict;
  }
  // Health asks the pool inside, not the counting around it.
  int running() override { return inner_.running(); }

 private:
  RunVerifier& inner_;
  ServerMetrics& metrics_;
};

}  // namespace server
