#include "verify/play_identity.h"

#include <cstdio>

#include "auth/sha256.h"
#include "replay/course_id.h"

namespace server {

std::string playIdentity(const game::Replay& run, std::uint64_t playDigest) {
  char digest[17];
  std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(playDigest));
  // Never the text of a replay, so never the hash of one: runs kept before identities existed
  // are known by their replay's hash alone (migration 2).
  return sha256Hex("robo-orchard play 1\nrules " + std::to_string(run.rules) + "\nlevel " +
                   std::to_string(run.level) + "\ncourse " + game::courseIdText(run.course) +
                   "\noutcome " + (run.cleared ? "cleared " : "lost ") + std::to_string(run.score) +
                   "\nplay " + digest + "\n");
}

}  // namespace server
