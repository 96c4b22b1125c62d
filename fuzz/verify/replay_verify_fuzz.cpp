// Any bytes as a replay, through the server's real verifier (the game's own parser and, for what
// parses, its level scene): no crash, and always a verdict the server can answer with: refused
// with a reason (a 422), unsupported with a reason (a 501: a newer format, other rules), or
// verified as a run that ends with a score its level can hold, with its play's identity.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "../fuzz_checks.h"
#include "verify/game_run_verifier.h"

using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const auto verifier = server::makeGameRunVerifier(RO_FUZZ_ASSETS);
  const std::string_view replay(reinterpret_cast<const char*>(data), size);
  const server::Verdict verdict = verifier->verify(replay);
  switch (verdict.kind) {
    case server::Verdict::Kind::kRefused:
    case server::Verdict::Kind::kUnsupported:
      require(!verdict.reason.empty());
      break;
    case server::Verdict::Kind::kVerified:
      require(verdict.run.level >= 1 && verdict.run.level <= 10);
      require(verdict.run.score >= 0 && verdict.run.ticks > 0);
      require(verdict.run.courseId.size() == 16);
      require(verdict.run.play.size() == 64);
      break;
    case server::Verdict::Kind::kUnavailable:
      require(false);  // the game's files are all there: nothing is the server's fault
  }
  return 0;
}
