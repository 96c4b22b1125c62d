#include "api/leaderboard_service.h"

#include <chrono>

#include "api/leaderboard_query.h"
#include "api/run_submission.h"
#include "auth/player_credentials.h"
#include "auth/sha256.h"
#include "ro/stderr_line.h"

namespace server {

namespace {

std::int64_t systemMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

ApiResponse tooMany(RateLimiter& limiter, std::string_view key, const char* what) {
  return errorResponse(429, std::string("too many ") + what + "; try again later",
                       limiter.retryAfterSeconds(key));
}

nlohmann::json entriesJson(const std::vector<BoardEntry>& entries) {
  nlohmann::json list = nlohmann::json::array();
  for (const BoardEntry& e : entries) {
    list.push_back(
        {{"rank", e.rank}, {"player", e.playerId}, {"name", e.name}, {"total", e.total}});
  }
  return list;
}

ApiResponse accepted(const RecordedRun& recorded) {
  return {200,
          {{"status", 200},
           {"result", "accepted"},
           {"run", recorded.hash},
           {"play", recorded.run.play},
           {"player", recorded.playerId},
           {"level", recorded.run.level},
           {"score", recorded.run.score},
           {"cleared", recorded.run.cleared},
           {"best", recorded.best},
           {"total", recorded.total},
           {"improved", recorded.improved},
           {"duplicate", recorded.duplicate}},
          0};
}

// The same player sending a play again is answered as the first time, whatever bytes carried it.
ApiResponse ofDuplicate(const RecordedRun& recorded, std::string_view playerId) {
  if (recorded.playerId != playerId) {
    return errorResponse(409, "this run was already submitted by another player");
  }
  return accepted(recorded);
}

// 422 only for a run proven not to play as it says; a run the server could not look at is its
// own fault (503, tried again), and one of rules it does not play is neither (501, kept aside).
ApiResponse ofUnverified(const Verdict& verdict) {
  switch (verdict.kind) {
    case Verdict::Kind::kUnavailable:
      return errorResponse(503, "the run cannot be verified now: " + verdict.reason, 1);
    case Verdict::Kind::kUnsupported: {
      ApiResponse unsupported =
          errorResponse(501, "this server cannot verify the run: " + verdict.reason);
      unsupported.body["result"] = "unsupported";
      return unsupported;
    }
    case Verdict::Kind::kRefused:
    case Verdict::Kind::kVerified:
      break;
  }
  ApiResponse refused = errorResponse(422, "the run is refused: " + verdict.reason);
  refused.body["result"] = "refused";
  return refused;
}

// What a failing database means to the client; the details go to the server's own log.
ApiResponse databaseFailed(const DatabaseError& error) {
  ro::writeStderrLine(std::string("database: ") + error.what());
  if (error.diskFull()) return errorResponse(503, "the database's disk is full", 30);
  if (error.transient()) return errorResponse(503, "the database cannot be reached", 2);
  return errorResponse(500, "the server could not do it");
}

}  // namespace

ApiResponse errorResponse(int status, std::string reason, int retryAfterSeconds) {
  return {status, {{"status", status}, {"reason", std::move(reason)}}, retryAfterSeconds};
}

LeaderboardService::LeaderboardService(LeaderboardStore& store, RunVerifier& verifier,
                                       ServiceOptions options)
    : store_(store),
      verifier_(verifier),
      options_(std::move(options)),
      runsByAddress_(options_.runsPerAddress, options_.sharedLimits, "runs-by-address"),
      runsByPlayer_(options_.runsPerPlayer, options_.sharedLimits, "runs-by-player"),
      readsByAddress_(options_.readsPerAddress, options_.sharedLimits, "reads-by-address") {
  if (!options_.nowMs) options_.nowMs = systemMs;
}

ApiResponse LeaderboardService::submitRun(std::string_view body, std::string_view address) {
  if (!runsByAddress_.allow(address)) return tooMany(runsByAddress_, address, "runs");
  try {
    return submitChecked(body);
  } catch (const DatabaseError& error) {
    return databaseFailed(error);
  }
}

ApiResponse LeaderboardService::submitChecked(std::string_view body) {
  auto parsed = parseRunSubmission(body);
  if (auto* error = std::get_if<ApiError>(&parsed)) return errorResponse(400, error->reason);
  const RunSubmission& submission = std::get<RunSubmission>(parsed);

  // The secret is checked before anything costly; a new player is only made for a good run.
  std::optional<StoredPlayer> player = store_.findPlayer(submission.playerId);
  if (player && !secretMatches(submission.secret, player->secretHash)) {
    return errorResponse(403, "the secret does not match this player");
  }
  // Counted only once the secret holds, so that nobody can spend another player's budget.
  if (!runsByPlayer_.allow(submission.playerId)) {
    return tooMany(runsByPlayer_, submission.playerId, "runs from this player");
  }
  // The very bytes again answer at once; any other replay of a play recorded before, once the
  // verifier has said what its play is.
  const std::string hash = sha256Hex(submission.replay);
  if (const auto recorded = store_.findRun(hash)) {
    return ofDuplicate(*recorded, submission.playerId);
  }
  const Verdict verdict = verifier_.verify(submission.replay);
  if (verdict.kind != Verdict::Kind::kVerified) return ofUnverified(verdict);
  if (const auto recorded = store_.findPlay(verdict.run.play)) {
    return ofDuplicate(*recorded, submission.playerId);
  }

  const std::int64_t now = options_.nowMs();
  if (!player) {
    player = store_.createPlayer(
        {submission.playerId, hashSecret(submission.secret), submission.name}, now);
    // Two first runs of one id at once: the one whose secret holds the id wins.
    if (!secretMatches(submission.secret, player->secretHash)) {
      return errorResponse(403, "the secret does not match this player");
    }
  }
  if (player->name != submission.name) store_.renamePlayer(submission.playerId, submission.name);
  const RecordedRun recorded = store_.recordRun(submission.playerId, hash, verdict.run, now);
  if (recorded.duplicate) return ofDuplicate(recorded, submission.playerId);
  return accepted(recorded);
}

ApiResponse LeaderboardService::readLeaderboard(
    std::string_view id, const std::multimap<std::string, std::string>& params,
    std::string_view address) {
  if (!readsByAddress_.allow(address)) return tooMany(readsByAddress_, address, "reads");
  if (id != options_.leaderboardId) return errorResponse(404, "no such leaderboard");
  auto parsed = parseLeaderboardQuery(params);
  if (auto* error = std::get_if<ApiError>(&parsed)) return errorResponse(400, error->reason);
  const LeaderboardQuery& query = std::get<LeaderboardQuery>(parsed);
  try {
    nlohmann::json body{{"status", 200}, {"leaderboard", options_.leaderboardId}};
    if (query.around) {
      const auto entries = store_.around(*query.around, query.limit);
      if (!entries) return errorResponse(404, "the player is not on the leaderboard");
      body["entries"] = entriesJson(*entries);
    } else {
      body["entries"] = entriesJson(store_.top(query.offset, query.limit));
    }
    body["players"] = store_.playersOnBoard();
    return {200, std::move(body), 0};
  } catch (const DatabaseError& error) {
    return databaseFailed(error);
  }
}

ApiResponse LeaderboardService::readPlayer(std::string_view id, std::string_view address) {
  if (!readsByAddress_.allow(address)) return tooMany(readsByAddress_, address, "reads");
  if (!isPlayerId(id)) return errorResponse(400, "not a player id");
  try {
    const auto standing = store_.standing(id);
    if (!standing) return errorResponse(404, "no such player");
    nlohmann::json bests = nlohmann::json::array();
    for (const LevelBest& best : standing->bests) {
      bests.push_back({{"level", best.level},
                       {"score", best.score},
                       {"cleared", best.cleared},
                       {"run", best.run}});
    }
    return {200,
            {{"status", 200},
             {"player", standing->player.id},
             {"name", standing->player.name},
             {"total", standing->total},
             {"rank", standing->rank ? nlohmann::json(*standing->rank) : nlohmann::json()},
             {"bests", std::move(bests)}},
            0};
  } catch (const DatabaseError& error) {
    return databaseFailed(error);
  }
}

ApiResponse LeaderboardService::health() {
  std::string reason;
  const auto check = [&reason](bool ok, const char* fault, const char* problem) {
    if (!ok && reason.empty()) reason = problem;
    return ok ? "ok" : fault;
  };
  bool reachable = true;
  try {
    store_.ping();
  } catch (const DatabaseError& error) {
    ro::writeStderrLine(std::string("database: ") + error.what());
    reachable = false;
  }
  nlohmann::json body{
      {"database", check(reachable, "unreachable", "the database cannot be reached")},
      {"disk", check(!store_.diskFull(), "full", "the database's disk is full")},
      {"verifiers", check(verifier_.running() > 0, "none running", "no verifier is running")}};
  const int status = reason.empty() ? 200 : 503;
  body["status"] = status;
  if (status != 200) body["reason"] = reason;
  return {status, std::move(body), status == 200 ? 0 : 2};
}

}  // namespace server
