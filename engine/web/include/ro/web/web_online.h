// The shared leaderboard from the browser: the desktop client's protocol
// (ro/bridge/online_protocol.h) over the page's asynchronous fetch() in place of a thread.
// Each new best run goes into the outbox on the web shelf ("outbox/SHA256.replay", named by the
// replay's SHA-256, as the server names the run) before anything is sent; one exchange is out at
// a time; while the server cannot be reached the outbox is tried again after 1 s, 2 s, 4 s … up
// to 5 minutes, and at the page's next visit. An entry leaves the outbox once the server
// answered for it. Nothing here waits: each digest, answer and pause's end comes back from the
// page as a call of its own, between two frames.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "ro/bridge/online_protocol.h"
#include "ro/web/web_shelf.h"

namespace ro::web {

inline constexpr std::string_view kOutboxFolder = "outbox";

struct WebOnlineOptions {
  std::string serverUrl;  // checked already (WebBridge::goOnline)
  std::string leaderboardId;
  std::string playerName;  // showable already
  bridge::PlayerIdentity identity;
  std::function<void()> boardChanged;  // a board came, or could not be had
  std::chrono::milliseconds firstRetry{1000};
  std::chrono::milliseconds longestRetry{5 * 60 * 1000};
};

class WebOnlineLeaderboard {
 public:
  // Sends what the outbox kept from earlier visits. One at a time: the page's answers find it.
  WebOnlineLeaderboard(WebShelf& shelf, WebOnlineOptions options);
  ~WebOnlineLeaderboard();
  WebOnlineLeaderboard(const WebOnlineLeaderboard&) = delete;
  WebOnlineLeaderboard& operator=(const WebOnlineLeaderboard&) = delete;

  void submitRun(std::string replay);
  // Asks for the board; boardChanged() once it came or could not be had.
  void refresh();
  // The board as last fetched; nothing before the first answer, or when the last try failed.
  const std::optional<bridge::OnlineBoard>& board() const { return board_; }

  // The page's calls back.
  void digested(int request, std::string_view hex);
  void answered(int request, int status, std::string body);
  void wake();

 private:
  enum class Exchange { kNone, kRun, kTop, kAround };
  void pump();
  void fetch(Exchange kind, const std::string& path, const char* body);
  void failedToSend();

  WebShelf& shelf_;
  WebOnlineOptions options_;
  std::map<int, std::string> digesting_;  // replays waiting for their name
  int nextRequest_ = 1;
  int inFlight_ = 0;  // the request of the exchange out, 0 when none
  Exchange exchange_ = Exchange::kNone;
  std::string entry_;      // the run out
  bridge::HttpReply top_;  // the top, while the neighbourhood is asked for
  bool sendDue_ = true;    // the outbox is to be tried now
  bool refreshAsked_ = false;
  bool waking_ = false;  // a pause is running
  std::chrono::milliseconds retry_{0};
  std::optional<bridge::OnlineBoard> board_;
};

}  // namespace ro::web
