#include "verify/game_run_verifier.h"

namespace server {

namespace {
// Until the game records its runs there is nothing to replay: every run is refused, so that no
// score reaches the board without being proven.
class NoReplays final : public RunVerifier {
 public:
  Verdict verify(std::string_view) override {
    return Verdict::refused("this server cannot replay runs yet");
  }
};
}  // namespace

std::unique_ptr<RunVerifier> makeGameRunVerifier(const std::filesystem::path&) {
  return std::make_unique<NoReplays>();
}

}  // namespace server
