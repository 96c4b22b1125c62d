// The shared leaderboard's API (README, "Run a leaderboard server") as both clients speak it:
// the desktop's over curl on a thread of its own, the browser's over fetch(). What a request
// holds, which answers are final and how long to pause before trying again are decided here
// once, so the two clients cannot drift apart.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ro/bridge/online_board.h"
#include "ro/bridge/player_record.h"

namespace ro::bridge {

struct HttpReply {
  int status = 0;  // 0: no answer (no route, refused, timed out)
  std::string body;
};

// What a `leaderboard-url` is worth. Only http and https are spoken; plain http carries the
// player's secret in the clear, which matters unless the server is this very machine.
enum class ServerAddress { kSecure, kPlainLoopback, kPlainElsewhere, kNotHttp };
ServerAddress classifyServerUrl(std::string_view url);
// The address without the slashes it may end in ("https://scores.example.org").
std::string serverBase(std::string_view url);

// `text` with everything but letters, digits and "-._~" percent-encoded, for a path segment.
std::string urlEncoded(std::string_view text);

// POST /v1/runs: the path, and its JSON body with the keys in the README's order. Never throws:
// a replay that is not UTF-8 text (unsendableRun) would go with its bad bytes replaced, so check
// it first.
inline constexpr std::string_view kRunsPath = "/v1/runs";
std::string runRequestBody(const PlayerIdentity& identity, std::string_view name,
                           std::string_view replay);
// True when the run must stay in the outbox and go again later (no answer, a timeout, too many
// requests, the server's own trouble: a 503 for a run it cannot verify now); every other answer
// is final: accepted, or refused.
bool worthRetrying(int status);
// What the outbox does with a run after the server's answer. A refused run is never deleted:
// it is kept aside with the reason (ro/bridge/run_refusal.h), where a later game or server can
// take it again, whatever the status (409 for another player's play, 422, a status for a rules
// version the server does not know …).
enum class RunAnswer { kAccepted, kTryLater, kRefused };
RunAnswer runAnswer(int status);
// Why the server refused, for the one line about it.
std::string refusalReason(const HttpReply& reply);
// Why a run kept in the outbox cannot be sent at all (empty, larger than a replay may be, not
// UTF-8 text, which no JSON body can carry); nothing when it can. It is not parsed: a replay of
// another version of the game is the server's to judge.
std::optional<std::string> unsendableRun(std::string_view replay);

// The pause before the next try after one more failure: `first`, then twice the last, up to
// `longest`.
std::chrono::milliseconds nextRetryPause(std::chrono::milliseconds last,
                                         std::chrono::milliseconds first,
                                         std::chrono::milliseconds longest);

// GET /v1/leaderboards/{id}: the top ten, and five around this player.
std::string topPath(std::string_view leaderboardId);
std::string aroundPath(std::string_view leaderboardId, std::string_view playerId);
// The board from those two answers: nothing unless the top came whole; the neighbourhood is
// empty when it did not (a 404 until the player has a verified run).
std::optional<OnlineBoard> boardFrom(const HttpReply& top, const HttpReply& around,
                                     std::string_view playerId);

}  // namespace ro::bridge
