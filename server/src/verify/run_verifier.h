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
  // The play's identity (play_identity.h): the same for every replay of the same play, so that
  // a play is credited once, to whoever sent it first, whatever bytes carried it.
  std::string play;
  bool operator==(const VerifiedRun&) const = default;
};

struct Verdict {
  enum class Kind {
    kVerified,
    // Proven not to be a genuine run of this game (it does not play as it says, or it is no
    // replay at all): `reason` says why.
    kRefused,
    // A replay of a format or of rules this server's game does not play: nothing is proven
    // either way, and a server of that game may still prove it.
    kUnsupported,
    // It could not be looked at now, through the server's own fault (every worker busy, a
    // worker that died or hung, the game's files gone): try again later.
    kUnavailable,
  };
  Kind kind = Kind::kRefused;
  VerifiedRun run;     // kVerified only
  std::string reason;  // all but kVerified

  static Verdict verified(VerifiedRun run) { return {Kind::kVerified, std::move(run), {}}; }
  static Verdict refused(std::string reason) { return {Kind::kRefused, {}, std::move(reason)}; }
  static Verdict unsupported(std::string reason) {
    return {Kind::kUnsupported, {}, std::move(reason)};
  }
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
