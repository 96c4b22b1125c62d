// The seam between the server and the game: a replay's text in, what the game's own level code
// made of it out. The server trusts nothing a client claims about a run; only this.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace server {

// A run that the game itself played to its end, a clear or a game over, exactly as its replay
// said it would end.
struct VerifiedRun {
  int level = 0;
  int score = 0;
  bool cleared = false;
  std::string courseId;  // the course data the run was played on: the server's own
  std::int64_t ticks = 0;
  bool operator==(const VerifiedRun&) const = default;
};

struct Verdict {
  enum class Kind {
    kVerified,
    kRefused,      // the replay is not a genuine run of this game: `reason` says why
    kUnavailable,  // nothing could look at it now (every worker busy): try again later
  };
  Kind kind = Kind::kRefused;
  VerifiedRun run;     // kVerified only
  std::string reason;  // kRefused and kUnavailable

  static Verdict verified(VerifiedRun run) { return {Kind::kVerified, std::move(run), {}}; }
  static Verdict refused(std::string reason) { return {Kind::kRefused, {}, std::move(reason)}; }
  static Verdict unavailable(std::string reason) {
    return {Kind::kUnavailable, {}, std::move(reason)};
  }
};

// Safe to call from many threads at once.
class RunVerifier {
 public:
  virtual ~RunVerifier() = default;
  virtual Verdict verify(std::string_view replay) = 0;
  // Verifiers that can take a replay now or once free, for the health check: 0 when every one
  // is gone and none can be started again. One that plays in this process is always there.
  virtual int running() { return 1; }
};

}  // namespace server
