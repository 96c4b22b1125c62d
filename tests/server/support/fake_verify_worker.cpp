// A verification worker for the tests: the fake verifier behind the real worker protocol, and
// a real crash or hang when the replay asks for one.
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <thread>

#include "fake_run.h"
#include "verify/verify_worker.h"

namespace {
class CrashingVerifier final : public server::RunVerifier {
 public:
  server::Verdict verify(std::string_view replay) override {
    if (replay == "fake crash") std::abort();
    if (replay == "fake hang") std::this_thread::sleep_for(std::chrono::hours(1));
    return fake_.verify(replay);
  }

 private:
  server::test::FakeVerifier fake_;
};
}  // namespace

int main() {
  CrashingVerifier verifier;
  return server::runVerifyWorker(verifier, STDIN_FILENO, STDOUT_FILENO);
}
